// Whatever an operator types, and a port that goes away: never a crash,
// nothing half sent, nothing saved on error.

#include "app/form1.h"
#include "app/widgets.h"
#include "support/pty.h"
#include "support/testwindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>

using namespace winscreen;
using winscreen::test::PtyPair;
using winscreen::test::TestWindow;

namespace {

const QString Paste(3000, u'7'); // a long paste of digits: too large as a number

// 129 lines, "0x00," to "0x80,", each ended by CR LF.
QByteArray glyphFile() {
    QByteArray text;
    for (int i = 0; i < 129; ++i)
        text += "0x" + QByteArray::number(i, 16).toUpper().rightJustified(2, '0') + ",\r\n";
    return text;
}

// The window with its port open, a glyph file for window numbers 4 and -1, and
// a radio module of kind 1.
struct Bench {
    // Declared before w and so destroyed after it: the window goes while the line it has open is
    // still there.
    PtyPair pty;
    TestWindow w{"[SystemSetting]\r\nWirelessType=1\r\n"};
    Bench() {
        QDir(w.folder.path()).mkpath(QStringLiteral("WinNoPic"));
        w.writeFile(QStringLiteral("WinNoPic/W32-4Y.Txt"), glyphFile());
        // The second hyphen is the sign of -1. Button4 looks for the file by the text of Edit14,
        // so the "-1" row needs this file to get as far as sending.
        w.writeFile(QStringLiteral("WinNoPic/W32--1Y.Txt"), glyphFile());
        // Window number 4 has a glyph file, so rows that spoil another field of Button4 get past
        // the file lookup.
        w.form.Edit14->setText(QStringLiteral("4"));
        w.openPort(pty.slavePath());
    }
    // The name must belong to a combo box or a line edit of the form, as the second lookup is used
    // without a check. Combo boxes get their edit text, so that a row can hold a text that is not
    // in the list.
    void setField(const QString& name, const QString& text) {
        if (auto* c = w.form.findChild<QComboBox*>(name))
            c->setEditText(text);
        else
            w.form.findChild<QLineEdit*>(name)->setText(text);
    }
    // Reads back what the widget kept, which can be shorter than what was set.
    QString fieldText(const QString& name) {
        if (auto* c = w.form.findChild<QComboBox*>(name)) return c->currentText();
        return w.form.findChild<QLineEdit*>(name)->text();
    }
};

} // namespace

// Each data row builds its own Bench, with a new window, folder and line, so no row sees what
// another one saved or sent. lostPort makes its own window because it has to change lines midway.
class TestBadInput : public QObject {
    Q_OBJECT
private slots:
    void numericFields_data();
    void numericFields();
    void codeFields_data();
    void codeFields();
    void lostPort();
};

// Crosses each button with the number fields its handler reads and each field with every text: 13
// button and field pairs times 8 texts make 104 rows. A new handler or field needs only an entry
// in the list.
void TestBadInput::numericFields_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    const QList<std::pair<const char*, QStringList>> handlers = {
        {"Button2", {QStringLiteral("Edit21"), QStringLiteral("ComboBox8")}},
        {"Button1", {QStringLiteral("Edit21"), QStringLiteral("ComboBox8")}},
        {"Button10",
         {QStringLiteral("Edit11"), QStringLiteral("Edit12"), QStringLiteral("Edit14"),
          QStringLiteral("ComboBox8"), QStringLiteral("Edit5")}},
        {"Button4", {QStringLiteral("Edit11"), QStringLiteral("Edit14")}},
        {"TransparentButton1", {QStringLiteral("Edit12")}},
        {"TransparentButton2", {QStringLiteral("Edit12")}},
    };
    // "-1" is the one text that converts at full length. The others fail in different ways:
    // nothing, only a blank, letters, a letter after digits, too large, full-width digits. A field
    // that cuts its text can turn a failing one into a number.
    const QStringList texts = {QString(),
                               QStringLiteral(" "),
                               QStringLiteral("abc"),
                               QStringLiteral("12a"),
                               QStringLiteral("99999999999"),
                               QStringLiteral("-1"),
                               QStringLiteral("１２"),
                               Paste};
    // left(12) keeps the 3000-digit paste out of the row's name.
    for (const auto& [button, fields] : handlers)
        for (const QString& field : fields)
            for (const QString& text : texts)
                QTest::addRow("%s %s '%s'", button, qPrintable(field), qPrintable(text.left(12)))
                    << QString::fromLatin1(button) << field << text;
}

// The expected result is not in the data. strToInt is run on the text the field kept, and whether
// it throws decides what the click must do: show one error and leave everything as it was, or do
// its work without an error.
void TestBadInput::numericFields() {
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, text);
    Bench b;
    b.setField(field, text);
    // Judging the text that was set would be wrong: a field that holds 3 characters keeps 777 of
    // the paste, which is a valid number.
    const QString held = b.fieldText(field); // what the field accepted (some hold 2 or 3)
    bool isNumber = true;
    try {
        strToInt(held);
    } catch (const ConversionError&) {
        isNumber = false;
    }
    // Taken just before the click, so that whatever opening the port changed is not blamed on the
    // handler.
    const int callNumber = b.w.form.CallNumber;
    const QByteArray settingsBefore = b.w.readFile(QStringLiteral("Setup.ini"));
    auto* target = b.w.form.findChild<QAbstractButton*>(button);
    QVERIFY(target);
    TestWindow::click(target);
    const QByteArray sent = b.pty.readUntilQuiet(200);

    // The one refusal that comes as a message and not as an error box, so it must be dealt with
    // before the general case below.
    if (!isNumber && button == QStringLiteral("Button4") && field == QStringLiteral("Edit14")) {
        // The window number names the glyph file before it is converted.
        QCOMPARE(b.w.log.messages, QStringList{QStringLiteral("文件不存在！")});
        QVERIFY(sent.isEmpty());
        return;
    }
    if (!isNumber) {
        // The box shows the text with a full stop, which the string built in ConversionError does
        // not have.
        QCOMPARE(b.w.log.errors,
                 QStringList{QStringLiteral("'%1' is not a valid integer value.").arg(held)});
        QVERIFY(sent.isEmpty());
        QCOMPARE(b.w.readFile(QStringLiteral("Setup.ini")), settingsBefore); // nothing saved
        QVERIFY(!b.w.exists(QStringLiteral("test1.bin")));
        QCOMPARE(b.w.form.CallNumber, callNumber);
        return;
    }
    // A whole number is taken as it is: its low 8 bits go into the frame.
    QVERIFY2(b.w.log.errors.isEmpty(), qPrintable(b.w.log.errors.join(u'|')));
    // These two buttons are judged by the form: Edit14 and Edit12 must agree after the click.
    // Bytes on the line are not demanded of them.
    if (button.startsWith(QStringLiteral("TransparentButton")))
        QCOMPARE(b.w.form.Edit14->text(), b.w.form.Edit12->text());
    else
        QVERIFY2(!sent.isEmpty(), "a whole number sends its frame");
    // The casts matter: where char is signed, the byte 0xA0 would read as -96.
    if (!sent.isEmpty()) QCOMPARE(quint8(sent[0]), quint8(0xA0));
}

// Each row fills just one of the two result columns: the first bytes if the text is taken, or a
// part of the box's text if it is refused. The Button2 rows all expect the same five bytes,
// whatever odd text the box holds.
void TestBadInput::codeFields_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("sentStart"); // the first bytes on the line, or none
    QTest::addColumn<QString>("shown");        // a message or error box, or none
    // Test sends: any colour text counts as code 1; any window-number text keeps no cells.
    QTest::newRow("Chinese colour empty") << "Button2"
                                          << "ComboBox6"
                                          << "" << QByteArray::fromHex("A0 90 FE A2 89") << "";
    QTest::newRow("Chinese colour x") << "Button2"
                                      << "ComboBox6"
                                      << "x" << QByteArray::fromHex("A0 90 FE A2 89") << "";
    QTest::newRow("Chinese colour full-width 9")
        << "Button2"
        << "ComboBox6"
        << "９" << QByteArray::fromHex("A0 90 FE A2 89") << "";
    QTest::newRow("character colour 8") << "Button2"
                                        << "ComboBox2"
                                        << "8" << QByteArray::fromHex("A0 90 FE A2 89") << "";
    QTest::newRow("window number kind 9") << "Button2"
                                          << "ComboBox5"
                                          << "9" << QByteArray::fromHex("A0 90 FE A2 89") << "";
    QTest::newRow("window number kind empty") << "Button2"
                                              << "ComboBox5"
                                              << "" << QByteArray::fromHex("A0 90 FE A2 89") << "";
    // Parameters: empty colour boxes are refused by name; letters are taken as codes.
    QTest::newRow("parameters, colour empty") << "Button10"
                                              << "ComboBox3"
                                              << "" << QByteArray() << "“窗口号颜色”";
    // The last byte shows how a letter becomes a code: 'x' is 0x78, less '0' (0x30) gives 0x48.
    // The 0x04 before it is the window number that Bench sets.
    QTest::newRow("parameters, colour x")
        << "Button10"
        << "ComboBox3"
        << "x" << QByteArray::fromHex("A0 90 01 B1 00 0A 02 10 04 48") << "";
    // Glyph upload: the colour must be a digit; the kind decides only the file.
    QTest::newRow("glyph, colour empty")
        << "Button4"
        << "ComboBox3"
        << "" << QByteArray() << "'' is not a valid integer value.";
    QTest::newRow("glyph, colour letter")
        << "Button4"
        << "ComboBox3"
        << "q" << QByteArray() << "'q' is not a valid integer value.";
    QTest::newRow("glyph, kind empty") << "Button4"
                                       << "ComboBox7"
                                       << "" << QByteArray() << "文件不存在！";
    // With window number 4, the typed kind must lead to W32-4Y.Txt, which Bench has written.
    QTest::newRow("glyph, kind 2 typed")
        << "Button4"
        << "ComboBox7"
        << "2" << QByteArray::fromHex("A0 90 01 A0 04 01 80") << "";
    // Radio channel (kind 1): an empty field is refused, any character is taken.
    QTest::newRow("channel empty") << "Button13"
                                   << "ComboBox4"
                                   << "" << QByteArray() << "“无线信道(PC)”";
    // Only the first character counts: 'x' less '0' is 0x48 again, and the rest of the text leaves
    // no trace in these bytes.
    QTest::newRow("channel x") << "Button13"
                               << "ComboBox4"
                               << "x-信道" << QByteArray::fromHex("55 AA 06 07 48 00 00 00 00 55")
                               << "";
    // The character goes in by its code, not by its meaning of five: its first GBK byte is 0xCE,
    // and 0xCE - 0x30 is 0x9E.
    QTest::newRow("channel Chinese") << "Button13"
                                     << "ComboBox4"
                                     << "五" << QByteArray::fromHex("55 AA 06 07 9E") << "";
}

void TestBadInput::codeFields() {
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QByteArray, sentStart);
    QFETCH(QString, shown);
    Bench b;
    b.setField(field, text);
    TestWindow::click(b.w.form.findChild<QAbstractButton*>(button));
    const QByteArray sent = b.pty.readUntilQuiet(200);
    // Compared as hex text so that a failure prints readable bytes. An empty sentStart matches
    // whatever was sent, hence the separate check for silence on the next line.
    QCOMPARE(sent.left(sentStart.size()).toHex(' '), sentStart.toHex(' '));
    if (sentStart.isEmpty()) QVERIFY(sent.isEmpty());
    // Both kinds of box are pooled: a row says what is shown, not in which box, and the size check
    // below allows no second one.
    const QStringList boxes = b.w.log.messages + b.w.log.errors;
    if (shown.isEmpty()) {
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(u'|')));
    } else {
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].contains(shown), qPrintable(boxes[0]));
    }
}

// Closes the far end under an open port and expects the window to notice within a second, close
// the port and say so once. The same window must then open another line and send on it.
void TestBadInput::lostPort() {
    TestWindow w;
    {
        PtyPair pty;
        w.openPort(pty.slavePath());
        QVERIFY(w.form.ComPort->isStarted());
        QElapsedTimer clock;
        clock.start();
        pty.closeMaster(); // the adapter is pulled
        // The macro runs the event loop while it waits, which gives the window the chance to
        // notice. The caption goes back to the one that offers to open the port.
        QTRY_COMPARE_WITH_TIMEOUT(w.form.OpenCom->text(), QStringLiteral("打开通讯口"), 1000);
        QVERIFY(clock.elapsed() < 1000);
        QCOMPARE(w.form.Shape1->brushColor(), QColor(255, 0, 0));
        QVERIFY(!w.form.ComPort->isStarted());
        QCOMPARE(w.log.messages.size(), 1);
        QVERIFY(w.log.messages[0].contains(QStringLiteral("已断开")));
        QVERIFY(w.log.messages[0].contains(pty.slavePath()));
        // Sends go nowhere and say nothing; the window still works.
        TestWindow::click(w.form.Button2);
        // Still the one message from the lost port.
        QCOMPARE(w.log.messages.size(), 1);
    }
    // A port that is back opens again.
    PtyPair again;
    w.openPort(again.slavePath());
    QCOMPARE(w.form.OpenCom->text(), QStringLiteral("关闭通讯口"));
    w.form.Edit20->setText(QStringLiteral("A"));
    TestWindow::click(w.form.Button2);
    // The whole frame has to arrive, 39 bytes even for a text of one letter.
    QCOMPARE(again.readUntilQuiet().size(), 7 + 32);
}

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
