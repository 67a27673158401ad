// The installed program, as an operator meets it: the build tree installed
// into a staging folder (DESTDIR), the installed winscreen started from another
// working folder with a home folder of its own, as a user who may not write
// the program's folder, on a virtual X server, and worked with the mouse and
// keyboard through the X server. It saves the parameters (Setup.ini appears in
// ~/.config/winscreen, not beside the program) and uploads a window-number
// glyph that only the installed glyph folder has to a pseudo-terminal (its
// copy test1.bin in ~/.local/share/winscreen); the
// installed winscreenctl finds the same glyph there.

#include "app/form1.h"
#include "link/screenlink.h"
#include "protocol/glyph.h"
#include "support/files.h"
#include "support/pty.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

using namespace winscreen;
using winscreen::test::PtyPair;
using winscreen::test::readFile;

namespace {

struct Ran {
    int exitCode = -1;
    QByteArray out, err;
    bool ok() const { return exitCode == 0; }
};

Ran run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
        int timeoutMs = 120000) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    Ran r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = "timed out";
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Where the window's controls are, from the window itself built here: the
// installed program lays them out the same way.
QPoint centreOf(const QWidget& form, const QWidget* w) { return w->mapTo(&form, w->rect().center()); }

// Blocks the window wrote, gathered instead of written.
struct Written : TrafficObserver {
    QByteArray bytes;
    void traffic(Direction direction, Channel, const QByteArray& b) override {
        if (direction == Direction::Out)
            bytes += b;
    }
};

} // namespace

class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void installedProgramKeepsItsFilesInTheUsersFolders();
};

void TestInstall::installedProgramKeepsItsFilesInTheUsersFolders() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xvfb.isEmpty() || xdotool.isEmpty())
        QSKIP("needs Xvfb and xdotool (Debian packages xvfb, xdotool)");

    // 1. Install into a staging folder.
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QFile::setPermissions(scratch.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    const QString root = scratch.filePath(QStringLiteral("root"));
    QProcessEnvironment installEnv = QProcessEnvironment::systemEnvironment();
    installEnv.insert(QStringLiteral("DESTDIR"), root);
    const Ran installed = run(QStringLiteral(CMAKE_COMMAND_PATH),
                              {QStringLiteral("--install"), QStringLiteral(BUILD_DIR), QStringLiteral("--prefix"), QStringLiteral("/usr")},
                              installEnv);
    QVERIFY2(installed.ok(), installed.err.constData());
    const QString bin = root + QStringLiteral("/usr/bin");
    const QString glyphFolder = root + QStringLiteral("/usr/share/winscreen/WinNoPic");
    for (const char* name : {"winscreen", "winscreenctl", "winscreen-sim"})
        QVERIFY2(QFileInfo(bin + u'/' + QLatin1String(name)).isExecutable(), name);
    QCOMPARE(QDir(glyphFolder).entryList(QDir::Files).size(), 600);
    QVERIFY(QFile::exists(root + QStringLiteral("/usr/share/applications/winscreen.desktop")));
    for (const char* page : {"winscreen", "winscreenctl", "winscreen-sim"}) {
        QVERIFY(QFile::exists(root + QStringLiteral("/usr/share/man/man1/%1.1.gz").arg(QLatin1String(page))));
        QVERIFY(QFile::exists(root + QStringLiteral("/usr/share/man/zh_CN/man1/%1.1.gz").arg(QLatin1String(page))));
    }
    QVERIFY(QFile::exists(root + QStringLiteral("/usr/share/icons/hicolor/scalable/apps/winscreen.svg")));
    if (const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")); !validate.isEmpty()) {
        const Ran checked = run(validate, {root + QStringLiteral("/usr/share/applications/winscreen.desktop")});
        QVERIFY2(checked.ok() && checked.out.isEmpty(), checked.out.constData());
    }

    // 2. The operator's folders. As root the program runs as "nobody", who may
    // not write the program's folder, as an operator may not write /usr/bin.
    const bool asRoot = ::geteuid() == 0;
    const QString home = scratch.filePath(QStringLiteral("home"));
    const QString work = scratch.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(work));
    PtyPair pty;
    QVERIFY(pty.isOpen());
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (asRoot) {
        const passwd* nobody = ::getpwnam("nobody");
        QVERIFY(nobody);
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
        for (const QString& path : {home, work, pty.slavePath()})
            QVERIFY(::chown(QFile::encodeName(path).constData(), uid, gid) == 0);
    } else {
        QVERIFY(QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    }
    const auto restoreBin = qScopeGuard([&] {
        QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });

    // 3. A virtual X server of the test's own.
    int display = 130;
    while (display < 160 && QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)))
        ++display;
    const QString displayName = QStringLiteral(":%1").arg(display);
    QProcess server;
    server.start(xvfb, {displayName, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x900x24"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY(server.waitForStarted());
    const auto stopServer = qScopeGuard([&] {
        server.terminate();
        server.waitForFinished(5000);
    });
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)), 10000);

    // 4. The installed program, started as from the menu: a fresh environment.
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("DISPLAY"), displayName);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // A sanitizer build: the X libraries keep memory to the end of the process.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(work);
    if (asRoot) {
        program.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid),
                                                  QStringLiteral("--clear-groups"), QStringLiteral("--"), bin + QStringLiteral("/winscreen")});
    } else {
        program.start(bin + QStringLiteral("/winscreen"), {});
    }
    QVERIFY(program.waitForStarted());
    const auto stopProgram = qScopeGuard([&] {
        program.kill();
        program.waitForFinished(5000);
    });

    QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
    xEnv.insert(QStringLiteral("DISPLAY"), displayName);
    const Ran found = run(xdotool, {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--class"), QStringLiteral("winscreen")},
                          xEnv, 30000);
    QVERIFY2(found.ok(), (found.err + program.readAllStandardError()).constData());
    const QString window = QString::fromLatin1(found.out.split('\n').first().trimmed());
    QTest::qWait(500); // the first paint
    auto xdo = [&](const QStringList& arguments) {
        const Ran r = run(xdotool, arguments, xEnv, 30000);
        QTest::qWait(150);
        return r.ok();
    };

    // The control positions, from the same window built here.
    TForm1 layout(Places{scratch.path(), scratch.path()});
    QCOMPARE(layout.ComboBox7->currentText(), QStringLiteral("2=32点阵(圆)"));
    auto click = [&](const QWidget* w) {
        const QPoint at = centreOf(layout, w);
        return xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()),
                    QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    };
    auto typeInto = [&](const QWidget* w, const QString& text) {
        return click(w) && xdo({QStringLiteral("key"), QStringLiteral("ctrl+a")}) &&
               xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
    };

    // 5. Open the port, upload the glyph of window 7 (32 dots, round).
    QVERIFY(typeInto(layout.ComboBox1->lineEdit(), pty.slavePath()));
    QVERIFY(click(layout.OpenCom));
    QVERIFY(typeInto(layout.Edit14, QStringLiteral("7")));
    QVERIFY(click(layout.Button4));
    const QByteArray sent = pty.readUntilQuiet(1000);

    // What the window writes for that file, built here from the installed file.
    TComm port;
    ScreenLink link(port);
    link.setDryRun(true);
    Written expected;
    link.addObserver(&expected);
    const LoadedGlyph glyph = ScreenLink::loadGlyph(glyphFolder, GlyphSize::Round32, QStringLiteral("7"));
    QCOMPARE(int(glyph.status), int(LoadedGlyph::Status::Ok));
    link.sendGlyph(1, 7, 1, glyph); // address 1, window 7, colour 1=红色: the window's start-up values
    QVERIFY(expected.bytes.size() > 128);
    QCOMPARE(sent.toHex(' '), expected.bytes.toHex(' '));
    // The copy, in the user's data folder (never at the top of the working or home folder).
    QCOMPARE(readFile(home + QStringLiteral("/.local/share/winscreen/test1.bin")).size(), 128);
    QVERIFY(!QFile::exists(work + QStringLiteral("/test1.bin")));

    // The installed command line finds the same glyph from the same folder.
    QProcess ctl;
    ctl.setProcessEnvironment(env);
    ctl.setWorkingDirectory(work);
    ctl.start(bin + QStringLiteral("/winscreenctl"), {QStringLiteral("glyph"), QStringLiteral("--dry-run"), QStringLiteral("--window"),
                                                      QStringLiteral("7"), QStringLiteral("--address"), QStringLiteral("1")});
    QVERIFY(ctl.waitForFinished(30000));
    QCOMPARE(ctl.exitCode(), 0);
    QCOMPARE(QByteArray::fromHex(ctl.readAllStandardOutput()).toHex(' '), expected.bytes.toHex(' '));

    // 6. Save the parameters: the file goes to the user's configuration folder.
    QVERIFY(click(layout.Button10));
    const QString saved = home + QStringLiteral("/.config/winscreen/Setup.ini");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(saved), 10000);
    QVERIFY(readFile(saved).contains("WindowNo=7"));
    QVERIFY(!QFile::exists(bin + QStringLiteral("/Setup.ini")));
    QVERIFY(!QFile::exists(work + QStringLiteral("/Setup.ini")));
    QVERIFY(program.state() == QProcess::Running); // the question "您是否要修改窗口屏参数?" is open
}

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
