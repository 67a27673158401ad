// The on-screen keyboard's keys on X11 arrive as real key presses from the X
// server (so an input method sees them), on a virtual X server of the test's own.

#include "support/xserver.h"

#include <QProcess>
#include <QTest>

class TestXKeys : public QObject {
    Q_OBJECT
private slots:
    void keysComeThroughTheXServer();
};

void TestXKeys::keysComeThroughTheXServer() {
    using namespace winscreen::test;
    XServer server(QStringLiteral("800x600x24"));
    if (!server.found()) QSKIP("no Xvfb (Debian package xvfb)");
    QVERIFY2(!server.display().isEmpty(), qPrintable(server.errors()));
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    onDisplay(env, server.display());
    // The xcb platform's system libraries (D-Bus, fontconfig) keep memory to
    // the end of the process; in a sanitizer build that is no fault of ours.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=1"));
    probe.setProcessEnvironment(env);
    ProcessGroup probeGroup(probe);
    QVERIFY(probeGroup.start(QStringLiteral(XKEYS_PROBE_PATH), {}));
    QVERIFY(probe.waitForFinished(30000));
    const QString said = QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed();
    QVERIFY2(
        probe.exitCode() == 0,
        qPrintable(QStringLiteral("exit %1: %2 %3")
                       .arg(probe.exitCode())
                       .arg(said, QString::fromLocal8Bit(probe.readAllStandardError()).left(500))));
    QVERIFY(said.startsWith(QStringLiteral("abC2 ")));
}

QTEST_GUILESS_MAIN(TestXKeys)
#include "tst_xkeys.moc"
