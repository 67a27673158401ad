// winscreenctl against the real window and the simulated screens: a dry run
// prints exactly the bytes the window writes for the same inputs, and a site
// sheet sets up a hall of three simulated screens.

#include "app/form1.h"
#include "ctl/glyphgen.h"
#include "protocol/glyphlayout.h"
#include "sim/line.h"
#include "sim/simulator.h"
#include "support/ctlrun.h"
#include "support/pty.h"
#include "support/testwindow.h"
#include "text/gbk.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QRadioButton>
#include <QTest>

using namespace winscreen;
using winscreen::test::PtyPair;
using winscreen::test::TestWindow;

namespace {

using Run = winscreen::test::CtlRun;
using winscreen::test::winscreenctl;

// The literals hold Chinese text, so they are decoded as UTF-8. Each is copied, so the pointers
// need to live only for the call.
QStringList strings(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* t : texts)
        list << QString::fromUtf8(t);
    return list;
}

// Builds what a dry run prints: upper-case hex pairs with blanks between them, one frame to a
// line. The bytes A0 90 become "A0 90" and a line feed, and the last line has its line feed too,
// because the outputs are compared whole.
QByteArray hexLines(const QList<QByteArray>& frames) {
    QByteArray text;
    for (const QByteArray& f : frames)
        text += f.toHex(' ').toUpper() + '\n';
    return text;
}

} // namespace

// The first two tests take the window as the reference: it gets the same inputs as the tool, and
// its bytes on the line must equal the tool's dry run. The refusals need no window at all. The
// last test lets the tool talk to simulated screens and then looks at what these hold.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void sendMatchesWindow_data();
    void sendMatchesWindow();
    void setMatchesWindow_data();
    void setMatchesWindow();
    void refusals_data();
    void refusals();
    void siteSheetOnAHall();
};

// The texts go unchanged into the window's fields and into the tool's options, so the rows use
// forms that an operator may type: a hexadecimal address, a leading blank, a colour with its name
// behind the digit. Both sides must read them alike.
void TestCommandLine::sendMatchesWindow_data() {
    QTest::addColumn<QString>("line"); // the command line's --line
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("ascii");
    QTest::addColumn<int>("windowKind"); // ComboBox5's item
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<QString>("text");
    QTest::newRow("start-up values, stored upper text")
        << "upper-stored"
        << "254"
        << "128"
        << "1"
        << "1" << 0 << false << false << "存储信息一";
    // The text holds "@X", the place of the call number; the site test below sees "请@X号" arrive as
    // "请A001号".
    QTest::newRow("call text centred behind a 24-dot number")
        << "lower-call"
        << "254"
        << "128"
        << "2=绿色"
        << "3=红绿" << 2 << false << true << "请@X号";
    // 0x10 is address 16. Colours 5 and 7 need the full-colour board, as a dual board ends at 3.
    QTest::newRow("hex address, full colour") << "upper-temporary"
                                              << "0x10"
                                              << "160"
                                              << "5"
                                              << "7" << 1 << true << false << "临时A1";
    // A length of 100 is not a multiple of 8 (12 * 8 is 96), and three narrow characters have no
    // middle gap, so both sides must round the same way.
    QTest::newRow("odd length, odd centring") << "lower-stored"
                                              << "200"
                                              << "100"
                                              << "3"
                                              << "2" << 4 << false << true << "ABC";
    // strToInt skips the blank before the 7; a blank after it would be an error.
    QTest::newRow("16-dot number on the lower line") << "lower-stored"
                                                     << " 7"
                                                     << "64"
                                                     << "1"
                                                     << "1" << 1 << false << false << "号";
    QTest::newRow("the dual board's last colours") << "upper-stored"
                                                   << "1"
                                                   << "128"
                                                   << "3=红绿"
                                                   << "2" << 3 << false << false << "长文字测试";
}

// Fills the window and presses the button that belongs to the line, keeps the bytes, then gives
// the same values to the tool and compares its printed frame with them.
void TestCommandLine::sendMatchesWindow() {
    QFETCH(QString, line);
    QFETCH(QString, address);
    QFETCH(QString, length);
    QFETCH(QString, chinese);
    QFETCH(QString, ascii);
    QFETCH(int, windowKind);
    QFETCH(bool, full);
    QFETCH(bool, centred);
    QFETCH(QString, text);
    // The window.
    PtyPair pty;
    TestWindow w;
    TForm1& f = w.form;
    w.openPort(pty.slavePath());
    (full ? f.RadioButton4 : f.RadioButton3)->setChecked(true);
    f.Edit21->setText(address);
    f.ComboBox8->setEditText(length);
    f.ComboBox6->setEditText(chinese);
    f.ComboBox2->setEditText(ascii);
    f.ComboBox5->setCurrentIndex(windowKind);
    (centred ? f.RadioButton2 : f.RadioButton1)->setChecked(true);
    // A name that is none of the first three falls through to Edit22, the lower call, so a
    // misspelt name in a row would quietly test that line.
    QLineEdit* field = line == QLatin1String("upper-stored")      ? f.Edit20
                       : line == QLatin1String("upper-temporary") ? f.Edit2
                       : line == QLatin1String("lower-stored")    ? f.Edit1
                                                                  : f.Edit22;
    // Chosen by the field and not by the name, which keeps the two in step.
    QPushButton* button = field == f.Edit20  ? f.Button2
                          : field == f.Edit2 ? f.Button7
                          : field == f.Edit1 ? f.Button6
                                             : f.Button1;
    field->setText(text);
    TestWindow::click(button);
    // Checked before the bytes, so that a refusal by the window fails here and not as a difference
    // in hex.
    QVERIFY(w.nothingShown());
    const QByteArray windowBytes = pty.readUntilQuiet();
    QVERIFY(!windowBytes.isEmpty());
    // The command line.
    QStringList args = {QStringLiteral("send"),
                        QStringLiteral("--dry-run"),
                        QStringLiteral("--line"),
                        line,
                        QStringLiteral("--address"),
                        address,
                        QStringLiteral("--length"),
                        length,
                        QStringLiteral("--chinese-colour"),
                        chinese,
                        QStringLiteral("--ascii-colour"),
                        ascii,
                        QStringLiteral("--window-kind"),
                        f.ComboBox5->currentText(),
                        QStringLiteral("--board"),
                        full ? QStringLiteral("full") : QStringLiteral("dual"),
                        QStringLiteral("--text"),
                        text};
    if (centred) args << QStringLiteral("--centred");
    const Run r = winscreenctl(args);
    QCOMPARE(r.status, 0);
    // The whole capture is passed as one frame, so the tool must print exactly one line.
    QCOMPARE(r.out.toLatin1(), hexLines({windowBytes}));
}

// The values are found by position: index 0 is Edit11 and --address, index 9 is Edit4 and
// --content-background. A change of order here must be made in both halves of the test, for the
// window and for the tool.
void TestCommandLine::setMatchesWindow_data() {
    QTest::addColumn<QStringList>(
        "fields"); // Edit11 Edit12 Edit14 ComboBox8 Edit5 ComboBox3 Edit13 Edit16 Edit3 Edit4
    QTest::addColumn<QList<bool>>("flags"); // OE, data, latch
    QTest::newRow("start-up values")
        << strings({"1", "2", "0", "128", "1", "1=红色", "1", "1", "0", "0"})
        << QList<bool>{false, false, false};
    QTest::newRow("every field, every flag")
        << strings({"254", "3", "12", "192", "5", "3=红绿", "2", "3", "1", "2"})
        << QList<bool>{true, true, true};
    // 0xFE is 254, the last address; 150, 15 and 7 are the upper ends for window, speed and
    // colours that refusals_data names. The length, 100, is again not a multiple of 8.
    QTest::newRow("hexadecimal, odd length, the last of each range")
        << strings({"0x20", "0xFE", "150", "100", "15", "7=白", "7", "7", "0", "7"})
        << QList<bool>{false, true, false};
}

// Sets all the parameter fields and the three flags, presses Button10 and compares the frame with
// the one the tool's "set" prints for the same values.
void TestCommandLine::setMatchesWindow() {
    QFETCH(QStringList, fields);
    QFETCH(QList<bool>, flags);
    PtyPair pty;
    TestWindow w;
    TForm1& f = w.form;
    w.openPort(pty.slavePath());
    f.RadioButton4->setChecked(true); // 1-7 allowed in the call colour digits
    f.Edit11->setText(fields[0]);
    f.Edit12->setText(fields[1]);
    f.Edit14->setText(fields[2]);
    f.ComboBox8->setEditText(fields[3]);
    f.Edit5->setText(fields[4]);
    f.ComboBox3->setEditText(fields[5]);
    f.Edit13->setText(fields[6]);
    f.Edit16->setText(fields[7]);
    f.Edit3->setText(fields[8]);
    f.Edit4->setText(fields[9]);
    f.CheckBox1->setChecked(flags[0]);
    f.CheckBox2->setChecked(flags[1]);
    f.CheckBox3->setChecked(flags[2]);
    TestWindow::click(f.Button10);
    // Only the first 17 bytes are read and compared; whatever the window may send after them plays
    // no part here.
    const QByteArray windowBytes = pty.read(17);
    QCOMPARE(windowBytes.size(), 17);
    QStringList args = {QStringLiteral("set"),
                        QStringLiteral("--dry-run"),
                        QStringLiteral("--address"),
                        fields[0],
                        QStringLiteral("--new-address"),
                        fields[1],
                        QStringLiteral("--window"),
                        fields[2],
                        QStringLiteral("--length"),
                        fields[3],
                        QStringLiteral("--speed"),
                        fields[4],
                        QStringLiteral("--window-colour"),
                        fields[5],
                        QStringLiteral("--chinese-call-colour"),
                        fields[6],
                        QStringLiteral("--ascii-call-colour"),
                        fields[7],
                        QStringLiteral("--window-background"),
                        fields[8],
                        QStringLiteral("--content-background"),
                        fields[9]};
    // A flag is given only when it is on; leaving it out must mean the same as an unchecked box.
    if (flags[0]) args << QStringLiteral("--oe");
    if (flags[1]) args << QStringLiteral("--data-polarity");
    if (flags[2]) args << QStringLiteral("--latch");
    const Run r = winscreenctl(args);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out.toLatin1(), hexLines({windowBytes}));
}

// Each row is a command line and a part of the message it must give, mostly the option's name and
// the reason. The tool is stricter than the window, which takes any whole number and sends its low
// 8 bits: a new address of 300 would go out as 0x2C, which is 44. Most rows are dry runs, so that
// a port cannot be the cause of the refusal.
void TestCommandLine::refusals_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    // Not a dry run, but the port named here exists, so the address has to be what is refused.
    QTest::newRow("address not a number")
        << strings({"send", "--port", "/dev/null", "--line", "upper-stored", "--address", "abc",
                    "--text", "x"})
        << "--address: 'abc' is not a valid integer value";
    // The temporary behind constData() lives until the end of the whole statement, and strings()
    // has copied the text by then.
    QTest::newRow("text too long") << strings({"send", "--dry-run", "--line", "upper-stored",
                                               "--text", QString(200, u'a').toUtf8().constData()})
                                   << "--text: too long";
    QTest::newRow("unknown option")
        << strings({"send", "--dry-run", "--colour", "1"}) << "Unknown option 'colour'";
    // Neither a port nor --dry-run is given, so there is nowhere to send.
    QTest::newRow("missing port") << strings({"send", "--line", "upper-stored", "--text", "x"})
                                  << "--port";
    QTest::newRow("no such port") << strings({"set", "--port", "/dev/winscreen-no-such-port"})
                                  << "no such device";
    // An option given with an empty value is an error and does not count as one left out.
    QTest::newRow("empty colour") << strings({"set", "--dry-run", "--window-background", ""})
                                  << "--window-background: empty";
    QTest::newRow("bad line") << strings({"send", "--dry-run", "--line", "middle", "--text", "x"})
                              << "--line";
    // Every value within the range that the window's caption or hint gives.
    QTest::newRow("new address past 254") << strings({"set", "--dry-run", "--new-address", "300"})
                                          << "--new-address: 1 to 254, not 300";
    QTest::newRow("new address 0")
        << strings({"set", "--dry-run", "--new-address", "0"}) << "--new-address: 1 to 254, not 0";
    QTest::newRow("address 255") << strings({"send", "--dry-run", "--line", "upper-stored",
                                             "--text", "x", "--address", "255"})
                                 << "--address: 1 to 254, not 255";
    // A name may follow the digit, as in "2=绿色", but cannot stand for it.
    QTest::newRow("colour by name") << strings({"send", "--dry-run", "--line", "upper-stored",
                                                "--text", "x", "--chinese-colour", "红"})
                                    << "--chinese-colour: a digit 1 to 3";
    // The digit is judged and the name behind it ignored, so the message speaks of 4 alone.
    QTest::newRow("colour 4 on a dual board")
        << strings({"send", "--dry-run", "--line", "upper-stored", "--text", "x", "--ascii-colour",
                    "4=蓝"})
        << "--ascii-colour: 1 to 3, not 4";
    // The upper end moves with the board: 3 on a dual one, 7 on a full one.
    QTest::newRow("colour 8 on a full board")
        << strings({"send", "--dry-run", "--line", "upper-stored", "--text", "x", "--board", "full",
                    "--chinese-colour", "8"})
        << "--chinese-colour: 1 to 7, not 8";
    QTest::newRow("window kind 5") << strings({"send", "--dry-run", "--line", "upper-stored",
                                               "--text", "x", "--window-kind", "5"})
                                   << "--window-kind: 0 to 4, not 5";
    // 999 is the last number that fits three digits, the form in which "A001" shows it.
    QTest::newRow("call number 1000") << strings({"send", "--dry-run", "--line", "lower-call",
                                                  "--text", "@X", "--call-number", "1000"})
                                      << "--call-number: 1 to 999, not 1000";
    // Here 0 is allowed, unlike the window of a glyph further down, which starts at 1.
    QTest::newRow("window 151") << strings({"set", "--dry-run", "--window", "151"})
                                << "--window: 0 to 150, not 151";
    QTest::newRow("speed 16") << strings({"set", "--dry-run", "--speed", "16"})
                              << "--speed: 1 to 15, not 16";
    // The lower end is 8. A length inside the range need not be a multiple of 8, as the row with
    // 100 above shows.
    QTest::newRow("length 4") << strings({"set", "--dry-run", "--length", "4"})
                              << "--length: 8 to 2040, not 4";
    QTest::newRow("background 8") << strings({"set", "--dry-run", "--content-background", "8"})
                                  << "--content-background: 0 to 7, not 8";
    QTest::newRow("call colour 0") << strings({"set", "--dry-run", "--chinese-call-colour", "0"})
                                   << "--chinese-call-colour: 1 to 7, not 0";
    QTest::newRow("timeout 0") << strings({"set", "--dry-run", "--timeout", "0"})
                               << "--timeout: 1 to 600000, not 0";
    QTest::newRow("retries -1") << strings({"set", "--dry-run", "--retries", "-1"})
                                << "--retries: 0 to 100, not -1";
    QTest::newRow("glyph kind 4") << strings({"glyph", "--dry-run", "--window", "3", "--kind", "4"})
                                  << "--kind: 0 to 3, not 4";
    QTest::newRow("glyph window 200")
        << strings({"glyph", "--dry-run", "--window", "200"}) << "--window: 1 to 150, not 200";
    QTest::newRow("channel 0") << strings({"radio", "--dry-run", "--kind", "0", "--channel", "0"})
                               << "--channel: 1 to 9, not 0";
    // No dry run, so the port is opened. The message names the option, then the port, then the
    // reason.
    QTest::newRow("kind 2 on a port that is not there")
        << strings({"radio", "--kind", "2", "--port", "/dev/winscreen-no-such-port"})
        << "--port: /dev/winscreen-no-such-port: no such device";
    // One bad entry refuses the whole list, though 1 and 3 are fine. 256 is the first value that
    // no longer fits a byte; its low 8 bits are 0.
    QTest::newRow("mask 256") << strings(
                                     {"radio", "--dry-run", "--kind", "2", "--masks", "1,256,3"})
                              << "--masks: 0 to 255, not 256";
    // Text the screens' code page cannot hold, and control characters shown escaped.
    QTest::newRow("text outside GBK")
        << strings({"send", "--dry-run", "--line", "upper-stored", "--text", "号😀ก😀"})
        << "--text: the screens' code page (GBK) has no '😀ก'";
    // The value is quoted with its line feed written as a backslash and an n, or the message would
    // break into two lines.
    QTest::newRow("a line end in a number")
        << strings(
               {"send", "--dry-run", "--line", "upper-stored", "--text", "x", "--address", "1\n2"})
        << "--address: '1\\n2' is not a valid integer value";
    // The hex escape in the literal ends at '[', which is no hex digit, so the argument holds a
    // real ESC. The expected text holds a backslash, an x and 1B instead, so the terminal never
    // gets the sequence.
    QTest::newRow("an escape in a text")
        << strings({"send", "--dry-run", "--line", "middle\x1B[2J", "--text", "x"})
        << "not 'middle\\x1B[2J'";
    // Positions count from 1: 'a' is character 1 and ESC character 2.
    QTest::newRow("an escape inside the text")
        << strings({"send", "--dry-run", "--line", "upper-stored", "--text", "a\x1B[2J"})
        << "--text: a control character (\\x1B) at character 2: a screen cannot show it";
    // The position counts characters and not bytes: 请 takes three bytes in UTF-8, yet the line
    // feed after it is character 2.
    QTest::newRow("a line feed inside the text")
        << strings({"send", "--dry-run", "--line", "lower-call", "--text", "请\n@X号"})
        << "--text: a control character (\\n) at character 2";
}

// A refusal has one shape for every command: status 2, nothing on standard output and a single
// line on standard error.
void TestCommandLine::refusals() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    const Run r = winscreenctl(arguments);
    QCOMPARE(r.status, 2);
    QVERIFY(r.out.isEmpty()); // nothing written, not even to standard output
    // One line feed in all, so a control character taken from an argument cannot start a second
    // line.
    QCOMPARE(r.err.count(u'\n'), 1);
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
}

// Runs three sheets in turn against the same simulated screens, whose state carries over, so the
// order matters. The first moves addresses 1, 2, 3 to 11, 12, 13; the second moves 11 and 13 on to
// 21 and 23; the third must change nothing.
void TestCommandLine::siteSheetOnAHall() {
    using namespace winscreen::sim;
    // Holds the glyph folder, the sheets and the results. The sheets are named without a path on
    // the command lines, and this folder is passed along as the second argument.
    QTemporaryDir dir;
    // The glyphs the sheet asks for.
    const Run glyphs =
        winscreenctl({QStringLiteral("glyphs"), QStringLiteral("--out"),
                      dir.filePath(QStringLiteral("WinNoPic")), QStringLiteral("--from"),
                      QStringLiteral("5"), QStringLiteral("--to"), QStringLiteral("7"),
                      QStringLiteral("--kinds"), QStringLiteral("2")});
    // Needed before the first sheet, whose rows ask for windows 5 to 7 in kind 2, just the range
    // drawn here.
    QCOMPARE(glyphs.status, 0);
    // Three screens on one simulated line, in this process.
    PtyLine line;
    // The screens start with addresses 1 to 3, which the first column of the sheet refers to.
    QList<ScreenState> hall(3);
    for (int i = 0; i < 3; ++i)
        hall[i].address = i + 1;
    ScreenSimulator sim(&line, hall, RadioModule{});
    // The file is closed when f goes out of scope, so the tool finds it complete. A failed QVERIFY
    // leaves only the lambda; the test itself runs on, already marked as failed.
    auto writeSheet = [&](const QString& name, const QByteArray& csv) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(csv);
    };
    // The second row has a quoted cell with a comma inside, which must reach the screen as one
    // text and not move the columns after it.
    writeSheet(QStringLiteral("hall.csv"),
               "address,new-address,window,glyph-kind,window-colour,upper-stored,lower-call\n"
               "1,11,5,2,1,业务一,请@X号\n"
               "2,12,6,2,2,\"业务二, 对公\",请@X号\n"
               "3,13,7,2,3,业务三,请@X号\n");
    const Run first = winscreenctl({QStringLiteral("site"), QStringLiteral("hall.csv"),
                                    QStringLiteral("--port"), line.portPath()},
                                   dir.path());
    qInfo("three-screen sheet against the simulator: %lld ms", first.ms);
    QCOMPARE(first.status, 0);
    QVERIFY2(first.out.contains(
                 QStringLiteral("3 screens: 3 confirmed, 0 sent, 0 no reply, 0 not sent")),
             qPrintable(first.out));
    // The expected glyphs are drawn afresh from the default font folder, not read from the files
    // the tool made, so the check covers the whole way from font to screen.
    const Outcome<ctl::GlyphMaker> maker = ctl::GlyphMaker::load(ctl::DefaultFontFolder);
    QVERIFY2(maker, qPrintable(maker.reason()));
    const QString uppers[] = {QStringLiteral("业务一"), QStringLiteral("业务二, 对公"),
                              QStringLiteral("业务三")};
    // The tool has ended, but the simulator may still have bytes to take in. The macro runs the
    // event loop until the last row's screen has both its texts; checking at once could read a
    // state that is not finished.
    QTRY_VERIFY(sim.screens()[2].stored[0].set && sim.screens()[2].temporary[1].set);
    for (int i = 0; i < 3; ++i) {
        const ScreenState& s = sim.screens()[i];
        // Row i of the sheet belongs to screen i: for i = 1 that is address 12 and window 6.
        QCOMPARE(s.address, 11 + i);
        QCOMPARE(s.windowNumber, 5 + i);
        // The screen keeps its glyph packed, so it is unpacked with the layout stored beside it
        // before the comparison.
        QCOMPARE(unpackGlyph(s.glyph, 32, s.glyphLayout), maker->draw(2, 5 + i));
        // Index 0 is the upper line and index 1 the lower. trimmed() drops the blanks around the
        // text, so padding does not count.
        QCOMPARE(fromGbk(s.stored[0].text).trimmed(), uppers[i]);
        QCOMPARE(fromGbk(s.temporary[1].text).trimmed(), QStringLiteral("请A001号"));
    }
    QFile results(test::resultsFileIn(dir.path(), QStringLiteral("hall")));
    QVERIFY(results.open(QIODevice::ReadOnly));
    // One for each screen.
    QCOMPARE(results.readAll().count("confirmed"), 3);

    // One address no screen has: that row has no reply, the others go on.
    writeSheet(QStringLiteral("again.csv"),
               "address,new-address,upper-stored\n11,21,甲\n99,98,乙\n13,23,丙\n");
    const Run second =
        winscreenctl({QStringLiteral("site"), QStringLiteral("again.csv"), QStringLiteral("--port"),
                      line.portPath(), QStringLiteral("--timeout"), QStringLiteral("500")},
                     dir.path());
    // One row without a reply is enough for a status other than 0, although the other two went
    // through.
    QVERIFY(second.status != 0);
    // The header counts as row 1, so address 99, the second screen listed, is in row 3.
    QVERIFY2(second.out.contains(QStringLiteral("row 3: screen 99: no reply")),
             qPrintable(second.out));
    QCOMPARE(sim.screens()[0].address, 21);
    // Not in the second sheet, so it keeps the address from the first.
    QCOMPARE(sim.screens()[1].address, 12);
    QCOMPARE(sim.screens()[2].address, 23);
    // A bad cell stops the sheet before anything is sent.
    writeSheet(QStringLiteral("bad.csv"), "address,new-address\n21,31\n23,x3\n");
    const Run bad = winscreenctl({QStringLiteral("site"), QStringLiteral("bad.csv"),
                                  QStringLiteral("--port"), line.portPath()},
                                 dir.path());
    // The same status as for a bad option: the sheet is refused as a whole.
    QCOMPARE(bad.status, 2);
    QVERIFY2(bad.err.contains(QStringLiteral("row 3, column new-address")), qPrintable(bad.err));
    // Gives a frame sent by mistake the time to reach the simulator. Row 2 of the sheet is valid
    // and would make 21 into 31, so an address that is still 21 shows that not even the good row
    // went out.
    QTest::qWait(200);
    QCOMPARE(sim.screens()[0].address, 21);
}

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
