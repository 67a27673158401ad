// What the three programs write and accept at their edges: logs that are not
// files, a disk that fills, standard output that cannot be written, no
// display, glyph files too short, sheet cells out of range or unprintable,
// and no Qt warning in normal use. Each program runs as its own process.

#include "support/ctlrun.h"
#include "support/oddfiles.h"
#include "support/pty.h"
#include "support/tmpfs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using winscreen::test::CtlRun;
using winscreen::test::PtyPair;
using winscreen::test::SmallDisk;

namespace {

// Decodes the literals as UTF-8, so that Chinese text such as "存储信息一" reaches the program whole.
// Callers append run-time values with <<, which is why several lists end in an option like --port
// or --log that still waits for its value.
QStringList args(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* a : list)
        out << QString::fromUtf8(a);
    return out;
}

using Run = winscreen::test::ProgramRun;

// Runs a program with arguments, standard output to outFile when given, in an
// environment without the variables named in unset; gives up after 10 s.
Run run(const QString& program, const QStringList& arguments, const QStringList& unset = {},
        const QString& outFile = {}, const QString& folder = {}) {
    // The options are filled by position: folder, environment, variables to unset, output file,
    // limit in milliseconds. A swapped pair of strings would still compile.
    return winscreen::test::runProgram(program, arguments, {folder, {}, unset, outFile, 10000, {}});
}

// The three paths are macros set by the build. Each has to expand to a string literal, since
// QStringLiteral takes nothing else.
const QString Ctl = QStringLiteral(WINSCREENCTL_PATH);
const QString Window = QStringLiteral(WINSCREEN_PATH);
const QString Sim = QStringLiteral(WINSCREEN_SIM_PATH);
// Unsetting DISPLAY alone would not be enough: Qt may also go to a Wayland display or to the
// platform named in QT_QPA_PLATFORM, and then a window could open where the tests expect a
// refusal.
const QStringList NoDisplay = {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                               QStringLiteral("QT_QPA_PLATFORM")};

// A failed check here marks the test as failed but returns from this helper only, so the caller
// goes on. The file is closed on return, so a program started afterwards reads all the bytes.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

// Qt Test calls each _data slot first, then the slot of the same name once per row, and QFETCH
// finds the values by column name and type. Rows share no state: each run is a new process, and
// files go into a temporary folder or a disk made for that run.
class TestOutputs : public QObject {
    Q_OBJECT
private slots:
    void logsThatAreNotFiles_data();
    void logsThatAreNotFiles();
    void withoutDisplay_data();
    void withoutDisplay();
    void displayThatIsNotThere_data();
    void displayThatIsNotThere();
    void fullStandardOutput_data();
    void fullStandardOutput();
    void fullDiskLog();
    void shortGlyphRefused();
    void sheetCellsRefused_data();
    void sheetCellsRefused();
    void noQtWarnings_data();
    void noQtWarnings();
};

// Each row's arguments must end in --log, because the test appends the path. Thing travels as an
// int and is cast back there, so the enum needs no registration as a column type.
void TestOutputs::logsThatAreNotFiles_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments"); // the log's path follows
    QTest::addColumn<int>("thing");
    QTest::addColumn<QString>("says");
    using winscreen::test::Thing;
    // A complete command, so that the log is all there is to refuse; as a dry run it needs no
    // --port.
    const QStringList send =
        args({"send", "--dry-run", "--line", "upper-stored", "--text", "x", "--log"});
    QTest::newRow("winscreenctl, FIFO")
        << Ctl << send << int(Thing::Fifo) << QStringLiteral("a FIFO, not a regular file");
    QTest::newRow("winscreenctl, /dev/null")
        << Ctl << send << int(Thing::LinkToNull) << QStringLiteral("a device, not a regular file");
    QTest::newRow("winscreen, FIFO") << Window << args({"--log"}) << int(Thing::Fifo)
                                     << QStringLiteral("a FIFO, not a regular file");
    QTest::newRow("winscreen-sim, FIFO") << Sim << args({"--headless", "--log"}) << int(Thing::Fifo)
                                         << QStringLiteral("a FIFO, not a regular file");
    // "Is a directory" is the system's own text for the error, unlike the wording expected for a
    // FIFO or a device.
    QTest::newRow("winscreen-sim, folder")
        << Sim << args({"--headless", "--log"}) << int(Thing::Folder)
        << QStringLiteral("Is a directory");
}

void TestOutputs::logsThatAreNotFiles() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, thing);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("the.log"));
    // Made before the program starts, so that --log meets something that already exists at the
    // path.
    winscreen::test::make(winscreen::test::Thing(thing), path);
    // Refused at once, before any window or port: no display is needed either.
    const Run r = run(program, arguments << path, NoDisplay);
    // Opening a FIFO for writing normally blocks until someone reads it, and nobody does here. A
    // program that simply opened its log would hang until the 10 s limit, and finished would be
    // false.
    QVERIFY2(r.finished, "the program waited on its log");
    QCOMPARE(r.status, 2);
    // Exactly one newline: the refusal is one line, with no usage text or Qt warning beside it.
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(QString::fromUtf8(r.err).contains(says), r.err.constData());
    QVERIFY(r.out.isEmpty());
}

// Five rows for each of the two window programs and four single ones, 14 in all. Each passes one
// argument, so an option with a value is written as --length=3.
void TestOutputs::withoutDisplay_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    for (const QString& p : {Window, Sim}) {
        // The file name labels the row and is also the word --version must print first, as in
        // "winscreen-sim 1.".
        const QString name = QFileInfo(p).fileName();
        QTest::addRow("%s --help", qPrintable(name))
            << p << QStringLiteral("--help") << 0 << QStringLiteral("Usage: ");
        // Only the major number is compared, so a new minor version does not break the row.
        QTest::addRow("%s --version", qPrintable(name))
            << p << QStringLiteral("--version") << 0 << name + QStringLiteral(" 1.");
        QTest::addRow("%s --bogus", qPrintable(name))
            << p << QStringLiteral("--bogus") << 2 << QStringLiteral("Unknown option 'bogus'");
        // Qt's options are told too, and taken as every Qt program takes them.
        QTest::addRow("%s --help-all", qPrintable(name))
            << p << QStringLiteral("--help-all") << 0 << QStringLiteral("-platform <name");
        // A window without a display is one line and status 2, not Qt's abort.
        QTest::addRow("%s -reverse, no display", qPrintable(name))
            << p << QStringLiteral("-reverse") << 2
            << QStringLiteral("no display: DISPLAY is not set");
    }
    QTest::newRow("winscreenctl --version")
        << Ctl << QStringLiteral("--version") << 0 << QStringLiteral("winscreenctl 1.");
    QTest::newRow("winscreenctl --help-all")
        << Ctl << QStringLiteral("--help-all") << 0 << QStringLiteral("Commands:");
    QTest::newRow("winscreen-sim --length 3") << Sim << QStringLiteral("--length=3") << 2
                                              << QStringLiteral("--length: 8 to 2040, not '3'");
    // 101 is the first value past the upper bound; a check that is off by one would let it
    // through.
    QTest::newRow("winscreen-sim --drop 101") << Sim << QStringLiteral("--drop=101") << 2
                                              << QStringLiteral("--drop: 0 to 100, not '101'");
}

void TestOutputs::withoutDisplay() {
    QFETCH(QString, program);
    QFETCH(QString, argument);
    QFETCH(int, status);
    QFETCH(QString, says);
    const Run r = run(program, {argument}, NoDisplay);
    QVERIFY(r.finished);
    QCOMPARE(r.status, status);
    // Answers that were asked for go to standard output with status 0, refusals to standard error.
    // Only a refusal is held to a single line, as help runs to many.
    const QString shown = QString::fromUtf8(status == 0 ? r.out : r.err);
    QVERIFY2(shown.contains(says), qPrintable(shown));
    if (status != 0) QCOMPARE(r.err.count('\n'), 1);
}

// Two programs, two ways to name the display and two locales give eight rows.
void TestOutputs::displayThatIsNotThere_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("byArgument"); // -display :99, else DISPLAY=:99
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("says");
    for (const QString& p : {Window, Sim})
        for (const bool byArgument : {false, true}) {
            const QString name =
                QFileInfo(p).fileName() +
                (byArgument ? QStringLiteral(" -display") : QStringLiteral(" DISPLAY"));
            QTest::addRow("%s, C", qPrintable(name))
                << p << byArgument << QStringLiteral("C.UTF-8")
                << QStringLiteral("no display: the X display ':99' does not answer");
            QTest::addRow("%s, zh_CN", qPrintable(name))
                << p << byArgument << QStringLiteral("zh_CN.UTF-8")
                << QStringLiteral("没有显示：X 显示“:99”没有应答");
        }
}

void TestOutputs::displayThatIsNotThere() {
    // A display that is not there (no server at :99) is one line in the
    // locale's language and status 2, not Qt's abort.
    QFETCH(QString, program);
    QFETCH(bool, byArgument);
    QFETCH(QString, locale);
    QFETCH(QString, says);
    // A local X server for display :99 has its socket at this path. If one were running, the
    // programs could connect and open a window instead of failing.
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/.X11-unix/X99")));
    // Built on the test's own environment, so that everything but the display and the language
    // stays as it is.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // LC_ALL overrides LANG and the other LC_ variables, so a setting inherited from the caller
    // cannot change the language expected.
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    // With -display the variable is removed, so that :99 can come from the argument alone and no
    // working display is left to fall back on.
    if (byArgument)
        env.remove(QStringLiteral("DISPLAY"));
    else
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
    const Run r =
        winscreen::test::runProgram(program, byArgument ? args({"-display", ":99"}) : QStringList(),
                                    {{}, env, {}, {}, 10000, {}});
    QVERIFY(r.finished);
    QCOMPARE(r.status, 2);
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(QString::fromUtf8(r.err).contains(says), r.err.constData());
}

// Four kinds of output: a command's result, the list of ports, one command's help and the general
// help. Each must notice that its write failed.
void TestOutputs::fullStandardOutput_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("a dry run") << args(
        {"send", "--dry-run", "--line", "upper-stored", "--text", "x"});
    QTest::newRow("ports") << args({"ports"});
    QTest::newRow("a command's help") << args({"set", "--help"});
    QTest::newRow("the commands") << args({"--help"});
}

void TestOutputs::fullStandardOutput() {
    QFETCH(QStringList, arguments);
    // On Linux every write to /dev/full fails with "No space left on device". Buffered output may
    // meet that error only when it is flushed, so a program that ignores the flush would end with
    // status 0.
    const Run r = run(Ctl, arguments, {}, QStringLiteral("/dev/full"));
    QVERIFY(r.finished);
    // 1 stands for output that could not be written, 2 in the other tests for arguments or input
    // refused.
    QCOMPARE(r.status, 1);
    QVERIFY2(
        r.err.contains("winscreenctl: cannot write to standard output: No space left on device"),
        r.err.constData());
}

void TestOutputs::fullDiskLog() {
    // Declared first and so destroyed last, after the QFile opened on this disk below has been
    // closed.
    SmallDisk disk;
    if (!disk.isMounted()) QSKIP("cannot mount a small tmpfs (needs root)");
    // Filled before the program starts, so that the log has no room from its first line on.
    QVERIFY(disk.fill());
    PtyPair pty;
    const QString log = disk.filePath(QStringLiteral("traffic.log"));
    const Run r = run(
        Ctl,
        args({"send", "--line", "upper-stored", "--text", "存储信息一", "--address", "1", "--port"})
            << pty.slavePath() << QStringLiteral("--log") << log);
    QVERIFY(r.finished);
    // The frame went out; the log did not take it: exit 1, said once.
    QCOMPARE(pty.read(34).size(), 34);
    QCOMPARE(r.status, 1);
    // A program that complained at each log line it failed to write would give more than one.
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(r.err.contains("--log: cannot write") && r.err.contains("No space left on device"),
             r.err.constData());
    // The log must exist even though the disk was full: creating it succeeds and only its contents
    // are refused.
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray kept = f.readAll();
    QVERIFY(kept.isEmpty() || kept.endsWith('\n')); // whole lines only
}

// The same short file is met by two routes, the glyph command and a sheet row. "glyphs" is a
// relative path, so both runs get the temporary folder as their working folder.
void TestOutputs::shortGlyphRefused() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("glyphs")));
    // Ten values, each followed by a comma. The message must say 10, so the comma at the end does
    // not count as an eleventh value.
    QByteArray ten;
    for (int i = 0; i < 10; ++i)
        ten += "0x0F,";
    writeFile(dir.filePath(QStringLiteral("glyphs/W16-3.Txt")), ten);
    // Window 3 with kind 0 leads to W16-3.Txt, whose glyph needs 32 values. The two empty braces
    // skip unset and outFile to reach the folder.
    const Run glyph =
        run(Ctl, args({"glyph", "--dry-run", "--window", "3", "--kind", "0", "--folder", "glyphs"}),
            {}, {}, dir.path());
    QCOMPARE(glyph.status, 2);
    QVERIFY(glyph.out.isEmpty());
    QVERIFY2(glyph.err.contains("W16-3.Txt holds 10 values, the glyph needs 32"),
             glyph.err.constData());
    // The header counts as row 1, so the only screen is row 2. The fault lies in the glyph file,
    // but the message points at the window cell that chose it.
    writeFile(dir.filePath(QStringLiteral("sheet.csv")), "address,window,glyph-kind\n1,3,0\n");
    const Run site = run(Ctl, args({"site", "sheet.csv", "--dry-run", "--folder", "glyphs"}), {},
                         {}, dir.path());
    QCOMPARE(site.status, 2);
    QVERIFY2(site.err.contains("row 2, column window:") &&
                 site.err.contains("holds 10 values, the glyph needs 32"),
             site.err.constData());
}

// Each sheet has one bad cell, in row 2, and the message must name that row and column. The bounds
// differ by column: chinese-colour ends at 3 on this board, while window-colour goes to 7.
void TestOutputs::sheetCellsRefused_data() {
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QString>("says");
    QTest::newRow("new address 300")
        << QByteArray("address,new-address\n1,300\n")
        << QStringLiteral("row 2, column new-address: 1 to 254, not 300");
    QTest::newRow("colour 4 on a dual board")
        << QByteArray("address,upper-stored,chinese-colour\n1,甲,4\n")
        << QStringLiteral("row 2, column chinese-colour: 1 to 3, not 4");
    QTest::newRow("colour by name")
        << QByteArray("address,new-address,window-colour\n1,2,红\n")
        << QStringLiteral("row 2, column window-colour: a digit 1 to 7");
    QTest::newRow("speed 0") << QByteArray("address,new-address,speed\n1,2,0\n")
                             << QStringLiteral("row 2, column speed: 1 to 15, not 0");
    // 请 exists in GBK and the emoji does not, so the message must name the one character at fault
    // and not the whole cell.
    QTest::newRow("text outside GBK")
        << QByteArray("address,lower-stored\n1,请😀\n")
        << QStringLiteral("row 2, column lower-stored: the screens' code page (GBK) has no '😀'");
    // ESC ]0; up to BEL is the sequence that sets a terminal's title. The message has to spell
    // both control bytes as \x1B and \x07, so the backslashes are doubled in the expected text.
    QTest::newRow("an escape in a cell")
        << QByteArray("address\n\x1B]0;x\x07\n")
        << QStringLiteral("row 2, column address: '\\x1B]0;x\\x07' is not a valid integer value");
}

void TestOutputs::sheetCellsRefused() {
    QFETCH(QByteArray, sheet);
    QFETCH(QString, says);
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("cells.csv")), sheet);
    const Run r = run(Ctl, args({"site", "cells.csv", "--dry-run"}), {}, {}, dir.path());
    QCOMPARE(r.status, 2);
    // A sheet with a bad cell gives no partial dry run.
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY(!r.err.contains('\x1B')); // nothing reaches the terminal raw
    QVERIFY2(QString::fromUtf8(r.err).contains(says), r.err.constData());
}

// Commands that should succeed without a port being named, so anything on standard error is
// unwanted.
void TestOutputs::noQtWarnings_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("send") << args(
        {"send", "--dry-run", "--line", "lower-call", "--text", "请@X号"});
    QTest::newRow("set") << args({"set", "--dry-run", "--new-address", "7"});
    QTest::newRow("ports") << args({"ports"});
    QTest::newRow("radio") << args({"radio", "--dry-run", "--kind", "2"});
}

void TestOutputs::noQtWarnings() {
    QFETCH(QStringList, arguments);
    // Without XDG_RUNTIME_DIR, as under sudo or in a service: no warning either.
    const Run r = run(Ctl, arguments, {QStringLiteral("XDG_RUNTIME_DIR")});
    QCOMPARE(r.status, 0);
    // Qt writes its warnings to standard error, the one about a missing XDG_RUNTIME_DIR among
    // them, so a single one fails the row and is shown.
    QVERIFY2(r.err.isEmpty(), r.err.constData());
}

QTEST_GUILESS_MAIN(TestOutputs)
#include "tst_outputs.moc"
