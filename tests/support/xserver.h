#pragma once
// What a test starts ends with it: each program in a process group of its
// own, which the test ends (SIGKILL to the whole group) whatever its result,
// so that nothing the program started outlives the test; an X server of the
// test's own whose display the server chooses itself (-displayfd), so that
// two servers started at the same moment never race for one name; and the
// environment a program on that server gets, with no session bus to start.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace winscreen::test {

// A process started as the leader of a process group of its own; when the
// guard goes, the group is killed and the process waited for.
class ProcessGroup {
public:
    explicit ProcessGroup(QProcess& process)
        : m_process(process) {
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
    }
    ProcessGroup(const ProcessGroup&) = delete;
    ProcessGroup& operator=(const ProcessGroup&) = delete;
    ~ProcessGroup() { end(); }
    // Starts the program; false when it did not start.
    bool start(const QString& program, const QStringList& arguments) {
        m_process.start(program, arguments);
        if (!m_process.waitForStarted(10000)) return false;
        m_leader = pid_t(m_process.processId());
        return true;
    }
    // Kills every process of the group (the program and what it started).
    void end() {
        if (m_leader > 0) ::kill(-m_leader, SIGKILL);
        m_leader = 0;
        if (m_process.state() != QProcess::NotRunning) m_process.waitForFinished(5000);
    }

private:
    QProcess& m_process;
    pid_t m_leader = 0;
};

// Xvfb on a display it chooses itself: it writes the number to its standard
// output once it listens.
class XServer {
public:
    explicit XServer(const QString& screen = QStringLiteral("1280x1024x24")) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return;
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
