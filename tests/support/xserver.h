#pragma once
// An X server of a test's own whose display the server chooses itself
// (-displayfd), so that two servers started at the same moment never race
// for one name, in a process group the test ends; and the environment a
// program on that server gets, with no session bus to start.

#include "support/processgroup.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

namespace winscreen::test {

// Xvfb on a display it chooses itself: it writes the number to its standard
// output once it listens.
class XServer {
public:
    explicit XServer(const QString& screen = QStringLiteral("1280x1024x24")) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        m_found = !xvfb.isEmpty();
        if (!m_found) return;
        if (!m_group.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                  QStringLiteral("-screen"), QStringLiteral("0"), screen,
                                  QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                  QStringLiteral("-noreset")}))
            return;
        QByteArray said;
        QElapsedTimer clock;
        clock.start();
        // A sanitized build on a busy machine: the server may take its time.
        while (!said.contains('\n') && clock.elapsed() < 30000 &&
               m_server.state() == QProcess::Running) {
            m_server.waitForReadyRead(200);
            said += m_server.readAllStandardOutput();
        }
        bool ok = false;
        const int number = said.trimmed().toInt(&ok);
        if (ok && said.contains('\n')) m_display = QStringLiteral(":%1").arg(number);
    }
    bool found() const { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }
    // ":N"; empty when the server did not start.
    QString display() const { return m_display; }
    QString errors() { return QString::fromLocal8Bit(m_server.readAllStandardError()); }

private:
    QProcess m_server;
    ProcessGroup m_group{m_server};
    QString m_display;
    bool m_found = false;
};

// A program's environment on that display: the X platform, and a session
// bus address that names no bus. Without one, D-Bus starts a bus of its own
// for the program (dbus-launch, forked), which can hang a sanitized build
// and outlive the test.
inline void onDisplay(QProcessEnvironment& env, const QString& display) {
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
}

} // namespace winscreen::test
