// "修改参数", "发送窗口数据" and the replies, through the real window and a
// pseudo-terminal whose far end plays the screen.

#include "app/form1.h"
#include "app/widgets.h"
#include "support/procstatus.h"
#include "support/pty.h"
#include "support/testwindow.h"
#include "text/gbk.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

using namespace winscreen;
using winscreen::test::counting;
using winscreen::test::glyphValues;
using winscreen::test::PtyPair;
using winscreen::test::TestWindow;

namespace {

// A window with its port open on a fresh pseudo-terminal.
struct Line {
    // Declared before the window, so the pair is built first and destroyed last: the window goes
    // away while the far end of its port still exists.
    PtyPair pty;
    TestWindow w;
    // TestWindow's own folder serves as the working folder, so each Line starts without a
    // Setup.ini, a test1.bin or glyph files from another test.
    Line() { w.openPort(pty.slavePath()); }
    // The glyph folder in the working folder.
    void glyphFile(const QString& name, const QByteArray& contents) {
        // mkpath also succeeds when the folder is already there, so a test may call this more than
        // once.
        QDir(w.folder.path()).mkpath(QStringLiteral("WinNoPic"));
        w.writeFile(QStringLiteral("WinNoPic/") + name, contents);
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Apart from the last test, which builds a real TForm1 itself, each test
// makes its own Line, so neither settings nor port state pass from one to the next.
class TestScreenCommands : public QObject {
    Q_OBJECT
private slots:
    // Parameter frame.
    void parametersAtStartUpValues();
    // Sets the fields to values unlike the start-up ones, so that a byte taken from the wrong
    // field shows up in the frame.
    void parametersFullColour();
    void answeringNoSavesButSendsNothing();
    void parameterFieldsNotNumbers_data();
    void parameterFieldsNotNumbers();
    void emptyColourFieldsRefused_data();
    void emptyColourFieldsRefused();
    void unwritableSettingsStopTheCommand();
    // Glyph upload.
    void glyph16Dots();
    void glyphFileWithMoreValues();
    void glyphWindowNumber00();
    void glyphWindowNumberZero();
    void glyphFileMissing_data();
    void glyphFileMissing();
    void glyphNameIgnoresCase();
    void glyph32RoundAndOtherKinds_data();
    void glyph32RoundAndOtherKinds();
    void glyphBadNumbers_data();
    void glyphBadNumbers();
    void glyphCopyNotWritable();
    // Replies.
    void replyShownAndAnnounced();
    void replyEchoedAfterPause();
    void deliveryWhileSuccessBoxOpen();
    void droppedDeliveryLeavesPanel();
    void addressFollowsWhole_data();
    void addressFollowsWhole();
    void repeatedSuccessKeepsOneBox();
};

void TestScreenCommands::parametersAtStartUpValues() {
    Line l;
    TestWindow::click(l.w.form.Button10);
    QCOMPARE(l.w.log.questions, QStringList{QStringLiteral("您是否要修改窗口屏参数?")});
    // Byte 5 (0A) counts the ten parameter bytes that follow, and the last byte is the sum of all
    // bytes before it, modulo 256: here the sum is 0x219, so 19.
    QCOMPARE(l.pty.readUntilQuiet().toHex(' '),
             QByteArray::fromHex("A0 90 01 B1 00 0A 02 10 00 01 00 00 09 01 00 10 19").toHex(' '));
    // Edit21 is the address that Button2 sends to; once the command has gone out it takes over the
    // new address.
    QCOMPARE(l.w.form.Edit21->text(), QStringLiteral("2"));
    QVERIFY(l.w.exists(QStringLiteral("Setup.ini")));
}

void TestScreenCommands::parametersFullColour() {
    Line l;
    TForm1& f = l.w.form;
    TestWindow::click(f.RadioButton4);
    TestWindow::type(f.Edit11, QStringLiteral("254"));
    TestWindow::type(f.Edit12, QStringLiteral("3"));
    // The width travels in units of eight dots: 192 / 8 = 24, which is 18 in the frame.
    TestWindow::typeCombo(f.ComboBox8, QStringLiteral("192"));
    TestWindow::type(f.Edit14, QStringLiteral("12"));
    f.ComboBox3->setCurrentIndex(2); // 3=红绿
    for (QCheckBox* b : {f.CheckBox1, f.CheckBox2, f.CheckBox3})
        b->setChecked(true);
    // The two text colours share one byte, three bits each: 7 * 8 + 7 = 63, or 3F. The start-up
    // colours give 09 in the same place.
    TestWindow::type(f.Edit13, QStringLiteral("7"));
    TestWindow::type(f.Edit16, QStringLiteral("7"));
    // Edit3 and Edit4 share a byte as high and low half: 1 and 2 give 12.
    TestWindow::type(f.Edit3, QStringLiteral("1"));
    TestWindow::type(f.Edit4, QStringLiteral("2"));
    TestWindow::type(f.Edit5, QStringLiteral("5"));
    TestWindow::click(f.Button10);
    // The command is addressed to the old address 254 (FE), while the new address 3 is the first
    // parameter. The bytes before the last add up to 0x38B, which leaves 8B as the check byte.
    QCOMPARE(l.pty.readUntilQuiet().toHex(' '),
             QByteArray::fromHex("A0 90 FE B1 00 0A 03 18 0C 03 11 12 3F 05 01 10 8B").toHex(' '));
    QCOMPARE(f.Edit21->text(), QStringLiteral("3"));
    // The settings object must follow the fields too, not just the frame.
    QCOMPARE(f.settings.OldLedAddr, 254);
    QCOMPARE(f.settings.WindowNo, 12);
    QCOMPARE(f.settings.STFlag, 1);
}

void TestScreenCommands::answeringNoSavesButSendsNothing() {
    Line l;
    // The log answers the window's question in place of a person; false stands for "no".
    l.w.log.answer = false;
    TestWindow::type(l.w.form.Edit12, QStringLiteral("9"));
    TestWindow::click(l.w.form.Button10);
    QCOMPARE(l.w.log.questions.size(), 1);
    QVERIFY(l.pty.readUntilQuiet(300).isEmpty());
    QCOMPARE(l.w.form.Edit21->text(), QStringLiteral("254"));
    // Saving comes before the question, so a "no" keeps the new address in Setup.ini, while Edit21
    // still has the old one because the screen was never told.
    QVERIFY(l.w.readFile(QStringLiteral("Setup.ini")).contains("NewLedAddr=9\r\n"));
}

void TestScreenCommands::parameterFieldsNotNumbers_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    // Five fields with five texts each give 25 rows. The last text is made of full-width digits,
    // which look like a number but must be refused as well.
    for (const char* field : {"Edit11", "Edit12", "Edit14", "ComboBox8", "Edit5"})
        for (const QString& text : {QStringLiteral("abc"), QString(), QStringLiteral(" "),
                                    QStringLiteral("1a"), QStringLiteral("１２")})
            QTest::addRow("%s '%s'", field, qPrintable(text)) << QString::fromLatin1(field) << text;
    // 99999999999 does not fit in 32 bits. Edit5 is left out because it would cut the text to
    // "99", a valid number.
    for (const char* field : {"Edit11", "Edit12", "Edit14", "ComboBox8"})
        QTest::addRow("%s too large", field)
            << QString::fromLatin1(field) << QStringLiteral("99999999999");
}

void TestScreenCommands::parameterFieldsNotNumbers() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    Line l;
    // ComboBox8 is not a QLineEdit, so the fields that are line edits take the first branch and
    // the combo box goes to the other.
    if (auto* e = l.w.form.findChild<QLineEdit*>(field); e && field != QStringLiteral("ComboBox8"))
        e->setText(text);
    else
        l.w.form.ComboBox8->setEditText(text);
    // The error quotes what the field holds, not what was put in: "abc" in Edit5 is reported as
    // 'ab'.
    const QString held = field == QStringLiteral("Edit5") ? text.left(2) : text; // Edit5 holds 2
    TestWindow::click(l.w.form.Button10);
    QCOMPARE(l.w.log.errors,
             QStringList{QStringLiteral("'%1' is not a valid integer value.").arg(held)});
    // No question, no Setup.ini and no bytes: the numbers are all read before the first step that
    // has an effect.
    QVERIFY(l.w.log.questions.isEmpty());
    QVERIFY(!l.w.exists(QStringLiteral("Setup.ini")));
    QVERIFY(l.pty.readUntilQuiet(200).isEmpty());
    QCOMPARE(l.w.form.Edit21->text(), QStringLiteral("254"));
}

void TestScreenCommands::emptyColourFieldsRefused_data() {
    QTest::addColumn<QString>("field");
    // The second column is the label by which the message must name the empty field to the
    // operator.
    QTest::addColumn<QString>("named");
    QTest::newRow("ComboBox3") << "ComboBox3"
                               << "窗口号颜色";
    QTest::newRow("Edit13") << "Edit13"
                            << "呼叫内容颜色（汉字）";
    QTest::newRow("Edit16") << "Edit16"
                            << "呼叫内容颜色（字符）";
    QTest::newRow("Edit3") << "Edit3"
                           << "背景显示颜色（窗口）";
    QTest::newRow("Edit4") << "Edit4"
                           << "背景显示颜色（内容）";
}

void TestScreenCommands::emptyColourFieldsRefused() {
    QFETCH(QString, field);
    QFETCH(QString, named);
    Line l;
    if (field == QStringLiteral("ComboBox3"))
        l.w.form.ComboBox3->setEditText(QString());
    else
        l.w.form.findChild<QLineEdit*>(field)->clear();
    TestWindow::click(l.w.form.Button10);
    // An empty colour is reported as a message that names the field, not as the "not a valid
    // integer" error of the number fields, and it too stops the command before saving.
    QCOMPARE(l.w.log.messages.size(), 1);
    QVERIFY2(l.w.log.messages[0].contains(named), qPrintable(l.w.log.messages[0]));
    QVERIFY(l.w.log.questions.isEmpty());
    QVERIFY(!l.w.exists(QStringLiteral("Setup.ini")));
    QVERIFY(l.pty.readUntilQuiet(200).isEmpty());
}

void TestScreenCommands::unwritableSettingsStopTheCommand() {
    Line l;
    // A folder of that name cannot be opened for writing by any user, root included, which
    // withdrawn file permissions would not ensure.
    QVERIFY(QDir(l.w.folder.path()).mkdir(QStringLiteral("Setup.ini"))); // a folder in its place
    TestWindow::click(l.w.form.Button10);
    QCOMPARE(l.w.log.errors,
             QStringList{QStringLiteral("Unable to write to ") +
                         QDir::toNativeSeparators(l.w.path(QStringLiteral("Setup.ini"))) +
                         QStringLiteral(".")});
    // The failed save ends the command before the question, so the screen cannot get parameters
    // that were not kept.
    QVERIFY(l.w.log.questions.isEmpty());
    QVERIFY(l.pty.readUntilQuiet(200).isEmpty());
    QCOMPARE(l.w.form.Edit21->text(), QStringLiteral("254"));
}

void TestScreenCommands::glyph16Dots() {
    Line l;
    TForm1& f = l.w.form;
    // The file holds exactly the 32 values of a 16 x 16 glyph (16 * 16 / 8), so there is no value
    // left for the extra byte that the upload sends.
    l.glyphFile(QStringLiteral("W16-12.Txt"), glyphValues(32));
    TestWindow::type(f.Edit14, QStringLiteral("12"));
    f.ComboBox7->setCurrentIndex(0); // 0=16点阵(上)
    TestWindow::click(f.Button4);
    const QByteArray expected =
        QByteArray::fromHex("A0 90 01 A0 0C 01 20") + counting(32) + QByteArray(1, 0);
    // The header carries window number 12 as 0C and the glyph's size as 20 (32). The data block is
    // one byte longer than that size, and the byte past the end of the file's values is zero.
    QCOMPARE(l.pty.readUntilQuiet().toHex(' '), expected.toHex(' '));
    // The copy on disk has a fixed size of 128 bytes whatever the glyph: 32 values and 96 zeros
    // here.
    QCOMPARE(l.w.readFile(QStringLiteral("test1.bin")), counting(32) + QByteArray(96, 0));
    // ComboBox5 lists the same kinds one place further on, since its item 0 means no window
    // number: kind 0 of ComboBox7 becomes item 1.
    QCOMPARE(f.ComboBox5->currentText(), QStringLiteral("1=16点阵(上)"));
    QCOMPARE(f.Edit22->text(), f.settings.ShowString5);
    QVERIFY(l.w.nothingShown());
}

void TestScreenCommands::glyphFileWithMoreValues() {
    Line l;
    TForm1& f = l.w.form;
    // With 200 values the extra byte sent is the file's 33rd value instead of zero, and the copy
    // holds the first 128 values with the rest left off.
    l.glyphFile(QStringLiteral("W16-3.Txt"), glyphValues(200));
    TestWindow::type(f.Edit14, QStringLiteral("3"));
    f.ComboBox7->setCurrentIndex(0);
    TestWindow::click(f.Button4);
    QCOMPARE(l.pty.readUntilQuiet().toHex(' '),
             (QByteArray::fromHex("A0 90 01 A0 03 01 20") + counting(33)).toHex(' '));
    QCOMPARE(l.w.readFile(QStringLiteral("test1.bin")), counting(128));
}

void TestScreenCommands::glyphWindowNumber00() {
    Line l;
    // The number goes into the file name as typed, so "00" looks for W32-00Y.Txt. With 129 values
    // the byte after the 128 of the glyph also comes from the file.
    l.glyphFile(QStringLiteral("W32-00Y.Txt"), glyphValues(129, 0x40));
    TestWindow::type(l.w.form.Edit14, QStringLiteral("00"));
    TestWindow::click(l.w.form.Button4);
    // Only the text "0" means that nothing is to be written; "00" is uploaded, with 00 as its
    // window number.
    QCOMPARE(l.pty.readUntilQuiet().toHex(' '),
             (QByteArray::fromHex("A0 90 01 A0 00 01 80") + counting(129, 0x40)).toHex(' '));
}

void TestScreenCommands::glyphWindowNumberZero() {
    Line l;
    // The glyph file exists, so the refusal can only come from the number and not from a missing
    // file.
    l.glyphFile(QStringLiteral("W32-0Y.Txt"), glyphValues(128));
    TestWindow::click(l.w.form.Button4); // Edit14 reads "0" after start-up
    QCOMPARE(l.w.log.messages, QStringList{QStringLiteral("窗口号为\"0\",不需要写入数据！")});
    QVERIFY(l.pty.readUntilQuiet(200).isEmpty());
    QVERIFY(!l.w.exists(QStringLiteral("test1.bin")));
}

void TestScreenCommands::glyphFileMissing_data() {
    QTest::addColumn<QString>("number");
    QTest::newRow("no such file") << QStringLiteral("77");
    // Put between "W32-" and "Y.Txt", this number gives W32-../xY.Txt, a path through a folder
    // named "W32-..".
    QTest::newRow("parent folder") << QStringLiteral("../x");
    QTest::newRow("slash") << QStringLiteral("sub/5");
    QTest::newRow("backslash") << QStringLiteral("sub\\5");
    QTest::newRow("dots") << QStringLiteral("..");
}

void TestScreenCommands::glyphFileMissing() {
    QFETCH(QString, number);
    Line l;
    // Files that the names would reach if a window number could name a path.
    QDir(l.w.folder.path()).mkpath(QStringLiteral("WinNoPic/W32-../"));
    QDir(l.w.folder.path()).mkpath(QStringLiteral("WinNoPic/W32-sub"));
    // Each of the four odd numbers has a file waiting under the name it would form, so the "file
    // does not exist" answer shows that the number itself was turned down. Only 77 has no file at
    // all.
    for (const char* reachable : {"WinNoPic/W32-../xY.Txt", "WinNoPic/W32-sub/5Y.Txt",
                                  "WinNoPic/W32-sub\\5Y.Txt", "WinNoPic/W32-..Y.Txt"})
        l.w.writeFile(QString::fromLatin1(reachable), glyphValues(128));
    TestWindow::type(l.w.form.Edit14, number);
    TestWindow::click(l.w.form.Button4);
    QCOMPARE(l.w.log.messages, QStringList{QStringLiteral("文件不存在！")});
    QVERIFY(l.pty.readUntilQuiet(200).isEmpty());
    QVERIFY(!l.w.exists(QStringLiteral("test1.bin")));
}

void TestScreenCommands::glyphNameIgnoresCase() {
    Line l;
    // Lower case on disk against the upper-case name that the window builds: on a case-sensitive
    // file system a plain open would miss it.
    l.glyphFile(QStringLiteral("w32-8f.txt"), glyphValues(128));
    TestWindow::type(l.w.form.Edit14, QStringLiteral("8"));
    l.w.form.ComboBox7->setCurrentIndex(3); // 3=32点阵(方) reads W32-8F.Txt
    TestWindow::click(l.w.form.Button4);
    // Seven header bytes, then the 128 bytes of a 32 x 32 glyph and the one extra byte.
    QCOMPARE(l.pty.readUntilQuiet().size(), 7 + 129);
    QCOMPARE(l.w.form.ComboBox5->currentText(), QStringLiteral("4=32点阵(方)"));
    QVERIFY(l.w.nothingShown());
}

void TestScreenCommands::glyph32RoundAndOtherKinds_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("windowNumberKind");
    QTest::addColumn<bool>("roundText");
    QTest::newRow("24 dots") << "1=24点阵"
                             << "W24-6.Txt" << 72 << "2=24点阵" << false;
    QTest::newRow("32 dots round") << "2=32点阵(圆)"
                                   << "W32-6Y.Txt" << 128 << "3=32点阵(圆)" << true;
    // A kind outside the list has no name prefix, so the file is just 6.Txt; it is sent with 128
    // bytes, and ComboBox5 ends up empty.
    QTest::newRow("kind 7: no item, selection cleared") << "7"
                                                        << "6.Txt" << 128 << "" << false;
}

void TestScreenCommands::glyph32RoundAndOtherKinds() {
    QFETCH(QString, kind);
    QFETCH(QString, file);
    QFETCH(int, count);
    QFETCH(QString, windowNumberKind);
    QFETCH(bool, roundText);
    Line l;
    TForm1& f = l.w.form;
    // 130 values are enough for the largest row, which sends 128 + 1, so no row depends on zero
    // filling.
    l.glyphFile(file, glyphValues(130));
    TestWindow::type(f.Edit14, QStringLiteral("6"));
    TestWindow::typeCombo(f.ComboBox7, kind);
    // A text that neither setting is expected to hold, so that the later comparison proves the
    // upload replaced it.
    f.Edit22->setText(QStringLiteral("before"));
    TestWindow::click(f.Button4);
    // For 24 dots this is 7 + 72 + 1 = 80 bytes.
    QCOMPARE(l.pty.readUntilQuiet().size(), 7 + count + 1);
    QCOMPARE(f.ComboBox5->currentText(), windowNumberKind);
    QCOMPARE(f.Edit22->text(), roundText ? f.settings.ShowString6 : f.settings.ShowString5);
}

void TestScreenCommands::glyphBadNumbers_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("address abc") << "Edit11"
                                 << "abc"
                                 << "'abc' is not a valid integer value.";
    QTest::newRow("address empty") << "Edit11"
                                   << ""
                                   << "'' is not a valid integer value.";
    QTest::newRow("colour empty") << "ComboBox3"
                                  << ""
                                  << "'' is not a valid integer value.";
    // Only the character before the "=" is read as the colour, so the error quotes 'x' and not the
    // whole item.
    QTest::newRow("colour letter") << "ComboBox3"
                                   << "x=红"
                                   << "'x' is not a valid integer value.";
}

void TestScreenCommands::glyphBadNumbers() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, error);
    Line l;
    l.glyphFile(QStringLiteral("W32-4Y.Txt"), glyphValues(128));
    TestWindow::type(l.w.form.Edit14, QStringLiteral("4"));
    if (field == QStringLiteral("ComboBox3"))
        l.w.form.ComboBox3->setEditText(text);
    else
        l.w.form.Edit11->setText(text);
    TestWindow::click(l.w.form.Button4);
    QCOMPARE(l.w.log.errors, QStringList{error});
    // Address and colour are both converted before the header goes out, so a bad one leaves
    // neither half a command on the line nor a copy on disk.
    QVERIFY(l.pty.readUntilQuiet(200).isEmpty());
    QVERIFY(!l.w.exists(QStringLiteral("test1.bin")));
}

void TestScreenCommands::glyphCopyNotWritable() {
    Line l;
    TForm1& f = l.w.form;
    l.glyphFile(QStringLiteral("W16-2.Txt"), glyphValues(32));
    // A folder in the place of test1.bin makes the copy fail after the file has been read and
    // sent.
    QVERIFY(QDir(l.w.folder.path()).mkdir(QStringLiteral("test1.bin")));
    TestWindow::type(f.Edit14, QStringLiteral("2"));
    f.ComboBox7->setCurrentIndex(0);
    TestWindow::click(f.Button4);
    QCOMPARE(l.pty.readUntilQuiet().size(), 7 + 33); // both blocks went out first
    QCOMPARE(l.w.log.errors.size(), 1);
    QVERIFY(l.w.log.errors[0].startsWith(QStringLiteral("Cannot write ")));
    QVERIFY(l.w.log.errors[0].contains(QStringLiteral("test1.bin")));
    QCOMPARE(f.ComboBox5->currentText(),
             QStringLiteral("0=无窗口号")); // the steps after it did not run
}

void TestScreenCommands::replyShownAndAnnounced() {
    Line l;
    // The ninth byte is the number shown in the success message, 05 here.
    l.pty.write(QByteArray::fromHex("A0 32 B0 00 00 00 00 00 05"));
    QTRY_COMPARE(l.w.form.StatusBar1->panelText(0),
                 QStringLiteral("回码：A0 32 B0 00 00 00 00 00 05 "));
    QCOMPARE(l.w.log.messages, QStringList{QStringLiteral("修改成功(5)！")});
    // A success reply is announced but not echoed, unlike the frames beginning with 68.
    QVERIFY(l.pty.readUntilQuiet(200).isEmpty());
}

void TestScreenCommands::replyEchoedAfterPause() {
    Line l;
    const QByteArray frame = QByteArray::fromHex("68 00 05 01 02 03 04 05 06 07 08 09");
    QElapsedTimer clock;
    QByteArray back;
    std::atomic<qint64> took{-1};
    // The far end listens on its own thread while the window's event loop runs.
    std::thread screen([&] {
        // The clock starts before the frame is written, so the time measured covers the whole
        // pause before the echo.
        clock.start();
        l.pty.write(frame);
        back = l.pty.read(frame.size(), 3000);
        took = clock.elapsed();
    });
    // took is set last, after the read, so a value of 0 or more means that the far end is done.
    // Its read gives up after 3 s, so the 4 s here leave the thread time to finish even when no
    // echo comes.
    QTRY_VERIFY_WITH_TIMEOUT(took >= 0, 4000);
    screen.join();
    QCOMPARE(back.toHex(' '), frame.toHex(' '));
    QVERIFY2(took >= 100, qPrintable(QString::number(took.load())));
    QTRY_COMPARE(l.w.form.StatusBar1->panelText(0),
                 QStringLiteral("回码：68 00 05 01 02 03 04 05 06 07 08 09 "));
}

void TestScreenCommands::deliveryWhileSuccessBoxOpen() {
    Line l;
    // While the success box is open, the screen sends an FF 68 frame; it is
    // handled at once, and the outer handling then echoes the buffer it left.
    bool nestedHandled = false;
    // The log calls this in place of the open box. Waiting in it runs the event loop, as a real
    // box would, so a second delivery arrives while the first is still being handled.
    l.w.log.whileMessageOpen = [&](const QString& text) {
        if (text != QStringLiteral("修改成功(5)！")) return;
        l.pty.write(QByteArray::fromHex("FF 68 00 01 11 22 33"));
        nestedHandled = QTest::qWaitFor(
            [&] {
                return l.w.form.StatusBar1->panelText(0) ==
                       QStringLiteral("回码：FF 68 00 01 11 22 33 ");
            },
            3000);
    };
    l.pty.write(QByteArray::fromHex("A0 32 B0 00 00 00 00 00 05"));
    QTRY_COMPARE(l.w.log.messages.size(), 1);
    QVERIFY(nestedHandled);
    // The echo starts after the FF and is always eight bytes in this exchange: the six left of the
    // frame and two zeros. It is expected twice, once from the inner handling and once from the
    // outer one.
    const QByteArray echo = QByteArray::fromHex("68 00 01 11 22 33 00 00");
    QCOMPARE(l.pty.readUntilQuiet(400).toHex(' '), (echo + echo).toHex(' '));
}

void TestScreenCommands::droppedDeliveryLeavesPanel() {
    Line l;
    l.pty.write(QByteArray::fromHex("01 02"));
    QTRY_COMPARE(l.w.form.StatusBar1->panelText(0), QStringLiteral("回码：01 02 "));
    // A delivery of 128 bytes is dropped whole: it is neither shown nor echoed, although it begins
    // with 68. The 127 bytes sent further down are still shown.
    l.pty.write(QByteArray(128, 0x68));
    // Nothing is expected to change, so there is no condition to wait for, only a fixed time in
    // which a wrong change could appear.
    QTest::qWait(300);
    QCOMPARE(l.w.form.StatusBar1->panelText(0), QStringLiteral("回码：01 02 "));
    QVERIFY(l.pty.readUntilQuiet(200).isEmpty());
    l.pty.write(QByteArray(127, 0x11));
    QTRY_COMPARE(l.w.form.StatusBar1->panelText(0), replyText(QByteArray(127, 0x11)));
}

void TestScreenCommands::addressFollowsWhole_data() {
    QTest::addColumn<QString>("newAddress");
    QTest::addColumn<QByteArray>("frameAddress");
    QTest::newRow("leading zero") << "0254" << QByteArray::fromHex("FE");
    QTest::newRow("leading blank") << " 254" << QByteArray::fromHex("FE");
    // 1000 is 0x3E8, and the frame has one byte for the address, so E8 is left.
    QTest::newRow("four digits") << "1000" << QByteArray::fromHex("E8"); // 1000 & 0xFF
    QTest::newRow("one digit") << "7" << QByteArray::fromHex("07");
}

void TestScreenCommands::addressFollowsWhole() {
    QFETCH(QString, newAddress);
    QFETCH(QByteArray, frameAddress);
    Line l;
    TForm1& f = l.w.form;
    f.Edit12->setText(newAddress);
    TestWindow::click(f.Button10);
    QCOMPARE(l.pty.readUntilQuiet().size(), 17);
    // The field takes the new address whole, though only three characters may be typed.
    QCOMPARE(f.Edit21->text(), newAddress);
    // Button2 takes its address from Edit21, so its frame shows whether the text that was carried
    // over is also read correctly.
    TestWindow::click(f.Button2);
    const QByteArray frame = l.pty.readUntilQuiet();
    // Makes sure that byte 2, the address, is there before it is compared.
    QVERIFY(frame.size() > 3);
    QCOMPARE(frame.mid(2, 1).toHex(' '), frameAddress.toHex(' '));
    // Typing is still held to three characters.
    TestWindow::type(f.Edit21, QStringLiteral("12345"));
    QCOMPARE(f.Edit21->text(), QStringLiteral("123"));
}

namespace {

qint64 residentKiB() {
    return winscreen::test::procStatusKiB("VmRSS");
}

// Counts the message boxes that are shown.
struct BoxCounter : QObject {
    int shown = 0;
    // Installed on the application, the filter sees the events of every object in the main thread.
    // Returning false lets them all go on, so the boxes behave as usual.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && qobject_cast<QMessageBox*>(o)) ++shown;
        return false;
    }
};

} // namespace

void TestScreenCommands::repeatedSuccessKeepsOneBox() {
    // A screen that repeats its success reply every 60 ms while the operator
    // leaves the first box open: the real message box of the window.
    PtyPair pty;
    // Declared before the form, so the folder is removed only after the form is gone.
    QTemporaryDir folder;
    TForm1 form(Places{folder.path(), folder.path()});
    form.ComboBox1->setEditText(pty.slavePath());
    TestWindow::click(form.OpenCom);
    QVERIFY(form.ComPort->isStarted());
    BoxCounter boxes;
    qApp->installEventFilter(&boxes);
    QStringList panels;
    // Each entry in panels is one delivery, in the order of arrival; the checks after the run rely
    // on that.
    connect(form.StatusBar1, &TStatusBar::panelTextSet, &form, [&](int index, const QString& text) {
        if (index == 0) panels << text;
    });
    // 200 replies at 60 ms take about 12 s. The number travels in one byte, so it must stay below
    // 256, and the watch timer looks for it as C8.
    constexpr int Count = 200;
    auto reply = [](int n) { return QByteArray::fromHex("A0 32 B0 01 00 00 00 00") + char(n); };
    std::atomic<bool> sent{false};
    std::thread screen([&] {
        for (int n = 1; n <= Count; ++n) {
            pty.write(reply(n));
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        sent = true;
    });
    // Looked at from inside the open box's event loop, then the box is closed.
    qint64 rssAtFirst = -1, rssAtEnd = -1;
    int openBoxes = -1;
    QString boxText;
    QTimer watch;
    watch.setInterval(20);
    // The timer keeps firing while the box is open, which is the only time the box can be counted
    // and closed from here.
    connect(&watch, &QTimer::timeout, &form, [&] {
        QList<QMessageBox*> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) open << box;
        // The starting figure is taken with the first box already open, so the cost of creating
        // that box is not counted as growth.
        if (!open.isEmpty() && rssAtFirst < 0) rssAtFirst = residentKiB();
        // Both are needed: the far end has finished writing, and the window has handled the last
        // reply, whose final bytes are 00 00 00 00 C8.
        if (!sent || !panels.join(QString()).contains(QStringLiteral("00 00 00 00 C8 "))) return;
        rssAtEnd = residentKiB();
        openBoxes = static_cast<int>(open.size());
        if (!open.isEmpty()) {
            boxText = open.front()->text();
            for (QMessageBox* box : open)
                box->accept();
        }
        // Stopping the timer is the signal that the wait below looks for, so it comes after the
        // figures are taken and the boxes closed.
        watch.stop();
    });
    watch.start();
    QTRY_VERIFY_WITH_TIMEOUT(!watch.isActive(), 40000);
    screen.join();
    qApp->removeEventFilter(&boxes);
    QCOMPARE(openBoxes, 1);
    // openBoxes is a single look at the end; this count covers the whole run and would also catch
    // a box that was closed and shown again.
    QCOMPARE(boxes.shown, 1);
    // The latest success is the one of the last delivery (two replies that
    // came closer than the quiet time share one, and its first one counts).
    const QByteArray lastDelivery = QByteArray::fromHex(panels.back().mid(3).toLatin1());
    // The ninth byte is read next. If replies 199 and 200 shared the last delivery, that byte is
    // C7 and the box must say 199.
    QVERIFY(lastDelivery.size() >= 9);
    QCOMPARE(boxText, QStringLiteral("修改成功(%1)！").arg(quint8(lastDelivery[8])));
    QVERIFY(panels.back().contains(replyText(reply(Count)).mid(3)));
    // Every reply reached panel 0 (two that came closer than the quiet time
    // share one delivery).
    const QString shown = panels.join(u'|');
    // The deliveries are joined with a bar, so a reply cannot be found by piecing together the end
    // of one delivery and the start of the next.
    for (int n = 1; n <= Count; ++n)
        QVERIFY2(shown.contains(replyText(reply(n)).mid(3)), qPrintable(QString::number(n)));
    qInfo("resident memory with the box open: %lld KiB at the first reply, %lld KiB after %d",
          rssAtFirst, rssAtEnd, Count);
    // Still -1 if no box was ever seen, which would make the growth figure meaningless. The limit
    // that follows is 8 MiB, about 41 KiB for each of the 200 replies, so a box kept per reply
    // would be likely to show.
    QVERIFY(rssAtFirst > 0);
#if !defined(WINSCREEN_SANITIZED)
    // (AddressSanitizer holds freed memory back on purpose: no figure to judge there.)
    QVERIFY2(rssAtEnd - rssAtFirst < 8 * 1024, qPrintable(QString::number(rssAtEnd - rssAtFirst)));
#endif
}

QTEST_MAIN(TestScreenCommands)
#include "tst_screencommands.moc"
