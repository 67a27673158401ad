// The on-screen keyboard's keys on X11 arrive as real key presses from the X
// server (so an input method sees them), on a virtual X server of the test's own.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

class TestXKeys : public QObject {
    Q_OBJECT
private slots:
    void keysComeThroughTheXServer();
};

void TestXKeys::keysComeThroughTheXServer() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) QSKIP("no Xvfb (Debian package xvfb)");
    int display = 90;
    while (display < 120 && QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)))
        ++display;
    QProcess server;
    server.start(xvfb, {QStringLiteral(":%1").arg(display), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("800x600x24"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY(server.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)),
                             10000);
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The xcb platform's system libraries (D-Bus, fontconfig) keep memory to
    // the end of the process; in a sanitizer build that is no fault of ours.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=1"));
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(XKEYS_PROBE_PATH), {});
    QVERIFY(probe.waitForFinished(30000));
    const QString said = QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed();
    server.terminate();
    server.waitForFinished(5000);
    QVERIFY2(
        probe.exitCode() == 0,
        qPrintable(QStringLiteral("exit %1: %2 %3")
                       .arg(probe.exitCode())
                       .arg(said, QString::fromLocal8Bit(probe.readAllStandardError()).left(500))));
    QVERIFY(said.startsWith(QStringLiteral("abC2 ")));
}

QTEST_GUILESS_MAIN(TestXKeys)
#include "tst_xkeys.moc"
