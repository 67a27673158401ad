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
#include "support/program.h"
#include "support/pty.h"
#include "support/xserver.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

using namespace winscreen;
using winscreen::test::onDisplay;
using winscreen::test::ProcessGroup;
using winscreen::test::PtyPair;
using winscreen::test::readFile;
using winscreen::test::XServer;

namespace {

using Ran = winscreen::test::ProgramRun;

Ran run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
        int timeoutMs = 120000) {
    Ran r = winscreen::test::runProgram(program, arguments, {{}, env, {}, {}, timeoutMs, {}});
    if (!r.finished) r.err = "timed out";
    return r;
}

// Where the window's controls are, from the window itself built here: the
// installed program lays them out the same way.
QPoint centreOf(const QWidget& form, const QWidget* w) {
    return w->mapTo(&form, w->rect().center());
}

// Blocks the window wrote, gathered instead of written.
struct Written : TrafficObserver {
    QByteArray bytes;
    void traffic(Direction direction, Channel, const QByteArray& b) override {
        if (direction == Direction::Out) bytes += b;
    }
};

// The build tree installed with prefix /usr into root (DESTDIR).
Ran stagedInstall(const QString& root) {
    QProcessEnvironment installEnv = QProcessEnvironment::systemEnvironment();
    installEnv.insert(QStringLiteral("DESTDIR"), root);
    return run(QStringLiteral(CMAKE_COMMAND_PATH),
               {QStringLiteral("--install"), QStringLiteral(BUILD_DIR), QStringLiteral("--prefix"),
                QStringLiteral("/usr")},
               installEnv);
}

// What bash offers for the words typed so far (the last one being completed)
// with the installed completion script (its function named after it:
// _winscreenctl, _winscreen_sim), the installed programs first on PATH.
QStringList completions(const QString& script, const QString& bin, const QStringList& words) {
    QStringList quoted;
    for (const QString& w : words)
        quoted << QStringLiteral("'%1'").arg(w);
    const QString function = u'_' + QFileInfo(script).fileName().replace(u'-', u'_');
    const QString program = QStringLiteral("shopt -s extglob; source '%1'; COMP_WORDS=(%2); "
                                           "COMP_CWORD=%3; COMPREPLY=(); %4; "
                                           "printf '%s\\n' \"${COMPREPLY[@]}\"")
                                .arg(script, quoted.join(u' '))
                                .arg(words.size() - 1)
                                .arg(function);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/bin:/bin"));
    const Ran r = run(QStringLiteral("bash"), {QStringLiteral("-c"), program}, env, 30000);
    QStringList out = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    out.sort();
    return out;
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void installedProgramKeepsItsFilesInTheUsersFolders();
    void desktopPackageFiles();
};

void TestInstall::desktopPackageFiles() {
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString root = scratch.filePath(QStringLiteral("root"));
    const Ran installed = stagedInstall(root);
    QVERIFY2(installed.ok(), installed.err.constData());
    const QString share = root + QStringLiteral("/usr/share");
    const QString bin = root + QStringLiteral("/usr/bin");

    // The software centres' description validates.
    const QString metainfo = share + QStringLiteral("/metainfo/org.example.winscreen.metainfo.xml");
    QVERIFY(QFile::exists(metainfo));
    if (const QString cli = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
        !cli.isEmpty()) {
        const Ran valid = run(cli, {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                    QStringLiteral("--pedantic"), metainfo});
        QVERIFY2(valid.ok(), (valid.out + valid.err).constData());
    } else {
        qWarning("appstreamcli (Debian package appstream) missing: the metainfo was not validated");
    }

    // The small icons are drawn for their sizes: their lit dots are whole
    // pixels of the screen's own green and red, none blurred by scaling down
    // the large one into dim browns (every pixel opaque or clear), and at
    // 16 px the window number is a "1" (one column of green), not a ring.
    for (const int size : {16, 24, 32, 48}) {
        const QImage icon(share +
                          QStringLiteral("/icons/hicolor/%1x%1/apps/winscreen.png").arg(size));
        QCOMPARE(icon.size(), QSize(size, size));
        int green = 0, red = 0, blended = 0;
        QSet<int> greenColumns;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb p = icon.pixel(x, y);
                const bool g = (p & 0xFFFFFF) == 0x2FE05A && qAlpha(p) == 255;
                green += g;
                red += (p & 0xFFFFFF) == 0xFF3B2F && qAlpha(p) == 255;
                blended += qAlpha(p) != 0 && qAlpha(p) != 255;
                if (g) greenColumns.insert(x);
            }
        QVERIFY2(green >= 10 && red >= size && blended == 0,
                 qPrintable(QStringLiteral("%1 px: green %2, red %3, blended %4")
                                .arg(size)
                                .arg(green)
                                .arg(red)
                                .arg(blended)));
        if (size == 16) QVERIFY(greenColumns.size() <= 3); // a ring spans 5
    }

    // bash completion: commands, each command's options from its help, the
    // ports present with the network forms, sheets for "site".
    const QString script = share + QStringLiteral("/bash-completion/completions/winscreenctl");
    QVERIFY(QFile::exists(script));
    if (QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty()) QSKIP("no bash");
    QCOMPARE(completions(script, bin, {QStringLiteral("winscreenctl"), QStringLiteral("s")}),
             (QStringList{QStringLiteral("send"), QStringLiteral("set"), QStringLiteral("site")}));
    const QStringList siteOptions =
        completions(script, bin,
                    {QStringLiteral("winscreenctl"), QStringLiteral("site"), QStringLiteral("--")});
    for (const char* o :
         {"--port=", "--dry-run", "--folder=", "--timeout=", "--retries=", "--log=", "--verbose"})
        QVERIFY2(siteOptions.contains(QLatin1String(o)), qPrintable(siteOptions.join(u' ')));
    QCOMPARE(completions(
                 script, bin,
                 {QStringLiteral("winscreenctl"), QStringLiteral("send"), QStringLiteral("--li")}),
             QStringList{QStringLiteral("--line=")});
    // The ports present, with the network forms. Other programs (tests beside
    // this one) open and close pseudo-terminals meanwhile: the completion is
    // compared with the list when the list stood still around it.
    const auto portsNow = [&] {
        QStringList ports{QStringLiteral("rfc2217://"), QStringLiteral("tcp://")};
        const Ran listed = run(bin + QStringLiteral("/winscreenctl"), {QStringLiteral("ports")});
        for (const QByteArray& line : listed.out.split('\n'))
            if (!line.isEmpty()) ports << QString::fromUtf8(line.split('\t').front());
        ports.sort();
        return ports;
    };
    bool compared = false;
    for (int attempt = 0; attempt < 10 && !compared; ++attempt) {
        const QStringList before = portsNow();
        const QStringList completed =
            completions(script, bin,
                        {QStringLiteral("winscreenctl"), QStringLiteral("site"),
                         QStringLiteral("--port"), QString()});
        if (portsNow() != before) continue;
        QCOMPARE(completed, before);
        compared = true;
    }
    QVERIFY2(compared, "the port list never stood still for a completion");
    QCOMPARE(completions(script, bin,
                         {QStringLiteral("winscreenctl"), QStringLiteral("set"),
                          QStringLiteral("--port=rf")}),
             QStringList{QStringLiteral("rfc2217://")});
    QCOMPARE(completions(script, bin, {QStringLiteral("winscreenctl"), QStringLiteral("re")}),
             (QStringList{QStringLiteral("record"), QStringLiteral("report")}));
    QCOMPARE(completions(script, bin,
                         {QStringLiteral("winscreenctl"), QStringLiteral("report"),
                          QStringLiteral("--lang"), QString()}),
             (QStringList{QStringLiteral("en"), QStringLiteral("zh")}));
    QTemporaryDir sheets;
    for (const char* name : {"hall.csv", "hall.results.txt", "notes.md", "hall.report.pdf"})
        QVERIFY(QFile(sheets.filePath(QLatin1String(name))).open(QIODevice::WriteOnly));
    QCOMPARE(completions(script, bin,
                         {QStringLiteral("winscreenctl"), QStringLiteral("site"),
                          sheets.path() + QStringLiteral("/")}),
             (QStringList{sheets.filePath(QStringLiteral("hall.csv")),
                          sheets.filePath(QStringLiteral("hall.results.txt"))}));
    QCOMPARE(
        completions(script, bin,
                    {QStringLiteral("winscreenctl"), QStringLiteral("report"), QStringLiteral("1"),
                     QStringLiteral("--out"), sheets.path() + QStringLiteral("/")}),
        QStringList{sheets.filePath(QStringLiteral("hall.report.pdf"))});

    // The window and the simulator: their options from their help, their values.
    const QString window = share + QStringLiteral("/bash-completion/completions/winscreen");
    QCOMPARE(completions(window, bin, {QStringLiteral("winscreen"), QStringLiteral("--sh")}),
             QStringList{QStringLiteral("--sheet")});
    QCOMPARE(completions(window, bin,
                         {QStringLiteral("winscreen"), QStringLiteral("--sheet"),
                          sheets.path() + QStringLiteral("/")}),
             (QStringList{sheets.filePath(QStringLiteral("hall.csv")),
                          sheets.filePath(QStringLiteral("hall.results.txt"))}));
    const QString sim = share + QStringLiteral("/bash-completion/completions/winscreen-sim");
    QCOMPARE(completions(sim, bin, {QStringLiteral("winscreen-sim"), QStringLiteral("--hea")}),
             QStringList{QStringLiteral("--headless")});
    QCOMPARE(completions(sim, bin,
                         {QStringLiteral("winscreen-sim"), QStringLiteral("--layout"),
                          QStringLiteral("rows")}),
             (QStringList{QStringLiteral("rows-lsb"), QStringLiteral("rows-msb")}));
}

void TestInstall::installedProgramKeepsItsFilesInTheUsersFolders() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xvfb.isEmpty() || xdotool.isEmpty())
        QSKIP("needs Xvfb and xdotool (Debian packages xvfb, xdotool)");

    // 1. Install into a staging folder.
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QFile::setPermissions(scratch.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadGroup | QFile::ExeGroup |
                                              QFile::ReadOther | QFile::ExeOther);
    const QString root = scratch.filePath(QStringLiteral("root"));
    const Ran installed = stagedInstall(root);
    QVERIFY2(installed.ok(), installed.err.constData());
    const QString bin = root + QStringLiteral("/usr/bin");
    const QString glyphFolder = root + QStringLiteral("/usr/share/winscreen/WinNoPic");
    for (const char* name : {"winscreen", "winscreenctl", "winscreen-sim"})
        QVERIFY2(QFileInfo(bin + u'/' + QLatin1String(name)).isExecutable(), name);
    QCOMPARE(QDir(glyphFolder).entryList(QDir::Files).size(), 600);
    QVERIFY(QFile::exists(root + QStringLiteral("/usr/share/applications/winscreen.desktop")));
    for (const char* page : {"winscreen", "winscreenctl", "winscreen-sim"}) {
        QVERIFY(QFile::exists(
            root + QStringLiteral("/usr/share/man/man1/%1.1.gz").arg(QLatin1String(page))));
        QVERIFY(QFile::exists(
            root + QStringLiteral("/usr/share/man/zh_CN/man1/%1.1.gz").arg(QLatin1String(page))));
    }
    QVERIFY(QFile::exists(root +
                          QStringLiteral("/usr/share/icons/hicolor/scalable/apps/winscreen.svg")));
    if (const QString validate =
            QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        !validate.isEmpty()) {
        const Ran checked =
            run(validate, {root + QStringLiteral("/usr/share/applications/winscreen.desktop")});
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
        QVERIFY(QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                               QFile::ExeOther));
    }
    const auto restoreBin = qScopeGuard([&] {
        QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });

    // 3. A virtual X server of the test's own, on the display it chooses.
    XServer server(QStringLiteral("1280x900x24"));
    QVERIFY2(!server.display().isEmpty(), qPrintable(server.errors()));
    const QString displayName = server.display();

    // 4. The installed program, started as from the menu: a fresh environment
    // (no session bus: it must not start one of its own), in a process group
    // the test ends whatever happens.
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    onDisplay(env, displayName);
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // A sanitizer build: the X libraries keep memory to the end of the process.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(work);
    ProcessGroup programGroup(program);
    if (asRoot) {
        QVERIFY(programGroup.start(QStringLiteral("setpriv"),
                                   {QStringLiteral("--reuid=%1").arg(uid),
                                    QStringLiteral("--regid=%1").arg(gid),
                                    QStringLiteral("--clear-groups"), QStringLiteral("--"),
                                    bin + QStringLiteral("/winscreen")}));
    } else {
        QVERIFY(programGroup.start(bin + QStringLiteral("/winscreen"), {}));
    }

    QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
    xEnv.insert(QStringLiteral("DISPLAY"), displayName);
    const Ran found =
        run(xdotool,
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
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
        return xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                    QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                    QStringLiteral("1")});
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
    const LoadedGlyph glyph =
        ScreenLink::loadGlyph(glyphFolder, GlyphSize::Round32, QStringLiteral("7"));
    QCOMPARE(int(glyph.status), int(LoadedGlyph::Status::Ok));
    link.sendGlyph(1, 7, 1,
                   glyph); // address 1, window 7, colour 1=红色: the window's start-up values
    QVERIFY(expected.bytes.size() > 128);
    QCOMPARE(sent.toHex(' '), expected.bytes.toHex(' '));
    // The copy, in the user's data folder (never at the top of the working or home folder).
    QCOMPARE(readFile(home + QStringLiteral("/.local/share/winscreen/test1.bin")).size(), 128);
    QVERIFY(!QFile::exists(work + QStringLiteral("/test1.bin")));

    // The installed command line finds the same glyph from the same folder.
    QProcess ctl;
    ctl.setProcessEnvironment(env);
    ctl.setWorkingDirectory(work);
    ProcessGroup ctlGroup(ctl);
    QVERIFY(ctlGroup.start(bin + QStringLiteral("/winscreenctl"),
                           {QStringLiteral("glyph"), QStringLiteral("--dry-run"),
                            QStringLiteral("--window"), QStringLiteral("7"),
                            QStringLiteral("--address"), QStringLiteral("1")}));
    QVERIFY(ctl.waitForFinished(30000));
    QCOMPARE(ctl.exitCode(), 0);
    QCOMPARE(QByteArray::fromHex(ctl.readAllStandardOutput()).toHex(' '),
             expected.bytes.toHex(' '));

    // 6. Save the parameters: the file goes to the user's configuration folder.
    QVERIFY(click(layout.Button10));
    const QString saved = home + QStringLiteral("/.config/winscreen/Setup.ini");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(saved), 10000);
    QVERIFY(readFile(saved).contains("WindowNo=7"));
    QVERIFY(!QFile::exists(bin + QStringLiteral("/Setup.ini")));
    QVERIFY(!QFile::exists(work + QStringLiteral("/Setup.ini")));
    QVERIFY(program.state() == QProcess::Running); // the question "您是否要修改窗口屏参数?" is open

    // 7. The hall window, which the installed program loads from its module
    // (lib/.../winscreen) the first time it opens: started on a sheet.
    const QString sheet = work + QStringLiteral("/hall.csv");
    {
        QFile f(sheet);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("原屏地址,新屏地址\n1,11\n") > 0);
    }
    if (asRoot) QVERIFY(::chown(QFile::encodeName(sheet).constData(), uid, gid) == 0);
    QProcess hall;
    hall.setProcessEnvironment(env);
    hall.setWorkingDirectory(work);
    ProcessGroup hallGroup(hall);
    const QStringList hallArguments{bin + QStringLiteral("/winscreen"), QStringLiteral("--sheet"),
                                    sheet};
    if (asRoot)
        QVERIFY(
            hallGroup.start(QStringLiteral("setpriv"),
                            QStringList{QStringLiteral("--reuid=%1").arg(uid),
                                        QStringLiteral("--regid=%1").arg(gid),
                                        QStringLiteral("--clear-groups"), QStringLiteral("--")} +
                                hallArguments));
    else
        QVERIFY(hallGroup.start(hallArguments.first(), hallArguments.mid(1)));
    const Ran hallFound =
        run(xdotool,
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--name"), QStringLiteral("现场批量设置")},
            xEnv, 30000);
    QVERIFY2(hallFound.ok() && !hallFound.out.trimmed().isEmpty(),
             (hallFound.err + hall.readAllStandardError()).constData());
}

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
