// The window, driven as an operator drives it: captions and fields, the port
// toggle, and the four test sends read back from the far end of a
// pseudo-terminal.

#include "app/form1.h"
#include "app/widgets.h"
#include "support/pty.h"
#include "support/recordingdialogs.h"
#include "support/testwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace winscreen;
using winscreen::test::PtyPair;

namespace {

const QColor Red(255, 0, 0);
const QColor Lime(0, 255, 0);

// An empty program folder, so that no "Setup.ini" beside the test changes the window.
Places emptyFolder() {
    // The folder is static so that it outlives every form given its path, and it is removed when
    // the program ends. All the forms share it, so a test that wrote a Setup.ini there could
    // change how later ones start.
    static QTemporaryDir dir;
    return {dir.path(), dir.path()};
}

using Window = winscreen::test::TestWindow;
using winscreen::test::outputDir;

} // namespace

class TestForm1 : public QObject {
    Q_OBJECT
private slots:
    void controls_data();
    void controls();
    void comboItems();
    void fixedWindowWithoutCaptionButtons();
    void stateAfterCreation();
    void hintInFirstPanel();
    void screenshot();

    void toggleOpensAndCloses();
    void missingPortStaysClosedSilently();
    void storedUpperTextOnTheLine();
    void callTextOnTheLine();
    void sendsByButton_data();
    void sendsByButton();
    void sendWhileClosed();
    void badNumbers_data();
    void badNumbers();
    void tooLongTextRefused();
    void errorBoxLooksLikeThePlatformOne();
    void exitClosesThePort();
};

void TestForm1::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    const QList<std::pair<const char*, const char*>> rows = {
        {"GroupBox3", "窗口屏设置"},
        {"GroupBox1", "窗口屏测试"},
        {"Label6", "原屏地址(001-255)："},
        {"Label12", "(发送地址)"},
        {"Label9", "新屏地址(001-254)："},
        {"TransparentButton1", "+"},
        {"TransparentButton2", "-"},
        {"Label8", "屏长度(显示点阵数)："},
        {"Label25", "左移速度(1-15)："},
        {"Label16", "单元板属性:"},
        {"CheckBox1", "OE极性"},
        {"CheckBox2", "数据±"},
        {"CheckBox3", "锁存"},
        {"Label13", "+"},
        {"Label11", "（汉字"},
        {"Label27", "+"},
        {"Label26", "字符）"},
        {"Label19", "背景显示颜色(0-7)："},
        {"Label23", "+"},
        {"Label24", "（窗口+内容）"},
        {"Label7", "新窗口号(①-150)："},
        {"Label18", "窗口号颜色:"},
        {"Label5", "窗口号点阵："},
        {"Button10", "修改参数"},
        {"Button4", "发送窗口数据"},
        {"Label15", "屏地址："},
        {"Label22", "窗口号"},
        {"Label20", "汉字颜色"},
        {"Label4", "字符颜色"},
        {"Label1", "上行上电信息（存储）"},
        {"RadioButton1", "靠左"},
        {"RadioButton2", "居中"},
        {"Label10", "上行临时信息(宣传)"},
        {"Label3", "下行上电信息（存储）"},
        {"Label14", "下行临时信息（呼叫信息）"},
        {"Button2", "发送测试数据"},
        {"Button7", "发送测试数据"},
        {"Button6", "发送测试数据"},
        {"Button1", "发送测试数据"},
        {"Label0", "通讯端口："},
        {"OpenCom", "打开通讯口"},
        {"Label2", "无线信道(PC)"},
        {"ComboBox4", "1-信道"},
        {"Button13", "写无线信道"},
        {"RadioButton3", "双基色单元板"},
        {"RadioButton4", "全彩单元板"},
        {"Button5", "屏幕键盘"},
        {"Button3", "退出程序"},
        // Fields with their design text where start-up leaves it.
        {"Edit5", "1"},
        {"Edit13", "1"},
        {"Edit16", "1"},
        {"Edit3", "0"},
        {"Edit4", "0"},
        {"Edit14", "0"},
        {"ComboBox7", "2=32点阵(圆)"},
        {"Edit21", "254"},
        {"ComboBox5", "0=无窗口号"},
    };
    for (const auto& [name, text] : rows)
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(text);
}

void TestForm1::controls() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    TForm1 form(emptyFolder());
    QObject* control = form.findChild<QObject*>(name);
    QVERIFY2(control, qPrintable(name));
    // The casts cover the kinds of control in the table; QAbstractButton takes in push buttons,
    // radio buttons and check boxes. A control of another kind would leave the text empty and fail
    // the compare.
    QString shown;
    if (auto* l = qobject_cast<QLabel*>(control))
        shown = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(control))
        shown = b->text();
    else if (auto* e = qobject_cast<QLineEdit*>(control))
        shown = e->text();
    else if (auto* c = qobject_cast<QComboBox*>(control))
        shown = c->currentText();
    else if (auto* g = qobject_cast<QGroupBox*>(control))
        shown = g->title();
    QCOMPARE(shown, text);
}

void TestForm1::comboItems() {
    TForm1 form(emptyFolder());
    auto items = [](QComboBox* c) {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    };
    QCOMPARE(items(form.ComboBox8).join(u' '), QStringLiteral("64 80 128 160 192 256 320"));
    QCOMPARE(items(form.ComboBox7).join(u' '),
             QStringLiteral("0=16点阵(上) 1=24点阵 2=32点阵(圆) 3=32点阵(方)"));
    // Position 0 means no window number here, so the sizes sit one place later than in ComboBox7:
    // 24点阵 is 1 there and 2 here.
    QCOMPARE(items(form.ComboBox5).join(u' '),
             QStringLiteral("0=无窗口号 1=16点阵(上) 2=24点阵 3=32点阵(圆) 4=32点阵(方)"));
    QCOMPARE(items(form.ComboBox4).join(u' '),
             QStringLiteral("1-信道 2-信道 3-信道 4-信道 5-信道 6-信道 7-信道 8-信道 9-信道"));
    QCOMPARE(typingLimit(form.Edit21), 3); // typing only: the program's text stays whole
    QCOMPARE(form.Edit5->maxLength(), 2);
    for (QLineEdit* e : {form.Edit13, form.Edit16, form.Edit3, form.Edit4})
        QCOMPARE(e->maxLength(), 1);
    for (QComboBox* c : form.findChildren<QComboBox*>())
        QVERIFY2(c->isEditable(), qPrintable(c->objectName()));
    QCOMPARE(form.Edit11->toolTip(), QStringLiteral("屏的通讯地址，1-254"));
    QCOMPARE(form.Edit12->toolTip(), QStringLiteral("屏的通讯地址，1-254"));
    QCOMPARE(form.Edit14->toolTip(), QStringLiteral("在首位显示窗口号"));
    // As the two steppers take no focus, a click on them leaves the cursor in the field the
    // operator was typing in.
    QCOMPARE(form.TransparentButton1->focusPolicy(), Qt::NoFocus);
    QCOMPARE(form.TransparentButton2->focusPolicy(), Qt::NoFocus);
}

void TestForm1::fixedWindowWithoutCaptionButtons() {
    TForm1 form(emptyFolder());
    QCOMPARE(form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(form.windowTitle(), QStringLiteral("双行窗口屏设置软件"));
    QCOMPARE(form.size(), QSize(699, 426));
    // Equal limits are what keep the operator from resizing the window.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    const Qt::WindowFlags flags = form.windowFlags();
    // CustomizeWindowHint switches off the default title bar buttons, so a button is then absent
    // unless its own flag asks for it.
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // close() returns false when the window refuses the close event, so closing by a key of the
    // window system is turned down as well.
    QVERIFY(!form.close()); // only "退出程序" ends the program
    QVERIFY(form.isVisible());
}

void TestForm1::stateAfterCreation() {
    TForm1 form(emptyFolder());
    QVERIFY(form.RadioButton1->isChecked());
    QVERIFY(!form.RadioButton2->isChecked());
    QVERIFY(form.RadioButton3->isChecked());
    QVERIFY(!form.RadioButton4->isChecked());
    for (QComboBox* c : {form.ComboBox2, form.ComboBox3, form.ComboBox6}) {
        QCOMPARE(c->count(), 3);
        QCOMPARE(c->currentText(), QStringLiteral("1=红色"));
    }
    QCOMPARE(form.Label21->text(), QStringLiteral("呼叫内容颜色(1-3)："));
    QVERIFY(!form.Label19->isEnabled());
    QCOMPARE(form.OpenCom->text(), QStringLiteral("打开通讯口"));
    QCOMPARE(form.Shape1->brushColor(), Red);
    QCOMPARE(form.Shape1->penColor(), Red);
    QCOMPARE(form.CallNumber, 1);
    QVERIFY(!form.Panel1->isVisible());
    QCOMPARE(form.StatusBar1->panelText(0), QStringLiteral("回码："));
    QCOMPARE(form.StatusBar1->panelWidth(0), 300);
    QCOMPARE(form.StatusBar1->panelWidth(1), 200);
    QCOMPARE(form.StatusBar1->panelWidth(2), 200);
    // The port field holds the ports present, the first selected, or nothing.
    if (form.ComboBox1->count() > 0)
        QCOMPARE(form.ComboBox1->currentText(), form.ComboBox1->itemText(0));
    else
        QCOMPARE(form.ComboBox1->currentText(), QString());
}

void TestForm1::hintInFirstPanel() {
    TForm1 form(emptyFolder());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseMove(form.Edit11);
    // The hint travels through events after the mouse move, so the check has to wait for it.
    QTRY_COMPARE(form.StatusBar1->panelText(0), QStringLiteral("屏的通讯地址，1-254"));
    QTest::mouseMove(form.Edit14);
    QTRY_COMPARE(form.StatusBar1->panelText(0), QStringLiteral("在首位显示窗口号"));
    QTest::mouseMove(form.Button3); // no hint
    // A control without a hint empties the panel instead of bringing back the reply text. The
    // click at x = 450, in the second panel, then restores the prefix.
    QTRY_COMPARE(form.StatusBar1->panelText(0), QString());
    QTest::mouseClick(form.StatusBar1, Qt::LeftButton, {}, QPoint(450, 10));
    QCOMPARE(form.StatusBar1->panelText(0), QStringLiteral("回码："));
}

void TestForm1::screenshot() {
    TForm1 form(emptyFolder());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QString path = outputDir() + QStringLiteral("/form1.png");
    QVERIFY(form.grab().save(path));
    qInfo("window picture: %s", qPrintable(path));
    // Every caption fits its control.
    for (QLabel* l : form.findChildren<QLabel*>()) {
        if (l->parent() == form.StatusBar1) continue;
        QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(),
                 qPrintable(l->objectName()));
        // right() is x + width - 1, so a control 10 wide at x = 90 gives 99 and just fits in a
        // parent 100 wide.
        QVERIFY2(l->geometry().right() < l->parentWidget()->width(), qPrintable(l->objectName()));
    }
    for (QAbstractButton* b : form.findChildren<QAbstractButton*>()) {
        if (!b->isVisible()) continue; // the keyboard's keys, in the hidden panel
        QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) <= b->width(),
                 qPrintable(b->objectName()));
        QVERIFY2(b->geometry().right() < b->parentWidget()->width(), qPrintable(b->objectName()));
    }
}

void TestForm1::toggleOpensAndCloses() {
    PtyPair pty;
    Window w;
    // The slave end of the pseudo-terminal stands in for the serial port; what the window sends is
    // read back at the other end.
    w.openPort(pty.slavePath());
    QCOMPARE(w.form.OpenCom->text(), QStringLiteral("关闭通讯口"));
    QCOMPARE(w.form.Shape1->brushColor(), Lime);
    QCOMPARE(w.form.Shape1->penColor(), Lime);
    QVERIFY(w.form.ComPort->isStarted());
    QCOMPARE(w.form.ComPort->commName(), pty.slavePath());
    QCOMPARE(w.form.ComPort->baudRate(), 9600);

    w.click(w.form.OpenCom);
    QCOMPARE(w.form.OpenCom->text(), QStringLiteral("打开通讯口"));
    QCOMPARE(w.form.Shape1->brushColor(), Red);
    QCOMPARE(w.form.Shape1->penColor(), Red);
    QVERIFY(!w.form.ComPort->isStarted());

    w.click(w.form.OpenCom); // and open again
    QCOMPARE(w.form.OpenCom->text(), QStringLiteral("关闭通讯口"));
    QVERIFY(w.nothingShown());
}

void TestForm1::missingPortStaysClosedSilently() {
    Window w;
    w.openPort(QStringLiteral("/dev/winscreen-no-such-port"));
    QCOMPARE(w.form.OpenCom->text(), QStringLiteral("打开通讯口"));
    QCOMPARE(w.form.Shape1->brushColor(), Red);
    QVERIFY(!w.form.ComPort->isStarted());
    // A port that cannot be opened reports nothing at all: the unchanged caption and the red shape
    // are the only signs the operator gets.
    QVERIFY(w.log.messages.isEmpty());
    QVERIFY(w.log.errors.isEmpty());
    // The next click tries again.
    PtyPair pty;
    w.openPort(pty.slavePath());
    QCOMPARE(w.form.OpenCom->text(), QStringLiteral("关闭通讯口"));
}

void TestForm1::storedUpperTextOnTheLine() {
    PtyPair pty;
    Window w;
    w.openPort(pty.slavePath());
    w.type(w.form.Edit20, QStringLiteral("存储信息一"));
    w.click(w.form.Button2);
    // The third byte is the address, FE for 254, and the sixth is the number of data bytes. Each
    // Chinese character gives two GBK bytes and a colour byte, each padding space one byte and a
    // colour byte: 5 x 3 + 6 x 2 = 27, which is 1B in hex.
    const QByteArray expected =
        QByteArray::fromHex("A0 90 FE A2 89 1B B4 E6 00 B4 A2 00 D0 C5 00 CF A2 00 D2 BB 00"
                            " 20 00 20 00 20 00 20 00 20 00 20 00 9B");
    QCOMPARE(pty.readUntilQuiet().toHex(' '), expected.toHex(' '));
    QCOMPARE(w.form.Edit20->text(), QStringLiteral("存储信息一")); // the field is not padded
}

void TestForm1::callTextOnTheLine() {
    PtyPair pty;
    Window w;
    w.openPort(pty.slavePath());
    w.form.ComboBox6->setCurrentIndex(1); // 2=绿色
    w.form.ComboBox2->setCurrentIndex(2); // 3=红绿
    w.form.ComboBox5->setCurrentIndex(2); // 2=24点阵
    w.click(w.form.RadioButton2);
    w.type(w.form.Edit22, QStringLiteral("请@X号"));
    w.click(w.form.Button1);
    // @X becomes A001, so the text takes eight cells and centring puts two spaces on either side.
    // The list positions 1 and 2 appear as colour bytes: 01 after the Chinese characters, 02 after
    // the letter, digits and spaces. That makes 2 x 3 + 8 x 2 = 22 data bytes, 16 in hex.
    const QByteArray expected = QByteArray::fromHex(
        "A0 90 FE A5 93 16 20 02 20 02 C7 EB 01 41 02 30 02 30 02 31 02 BA C5 01 20 02 20 02 FD");
    QCOMPARE(pty.readUntilQuiet().toHex(' '), expected.toHex(' '));
    // The press that sent A001 moves the counter to 2, and the field keeps its @X so that the next
    // press can number again.
    QCOMPARE(w.form.CallNumber, 2);
    QCOMPARE(w.form.Edit22->text(), QStringLiteral("请@X号"));

    // Ten presses number A001 to A010; the counter goes on from where it is.
    w.form.RadioButton1->setChecked(true);
    // With no window number the text has the whole line: 16 cells of two bytes make 32 data bytes.
    w.form.ComboBox5->setCurrentIndex(0);
    w.type(w.form.Edit22, QStringLiteral("@X"));
    for (int i = 2; i <= 10; ++i) {
        w.click(w.form.Button1);
        // Six bytes before the data, 32 data bytes and the check byte make 39. Reading exactly
        // that many keeps the frame of each press apart from the next.
        const QByteArray frame = pty.read(7 + 32);
        QCOMPARE(frame.size(), 39);
        QByteArray shown;
        // The data start at index 6 and each character is followed by its colour byte, so the four
        // characters of A002 sit at 6, 8, 10 and 12.
        for (int k : {6, 8, 10, 12})
            shown += frame[k];
        QCOMPARE(QString::fromLatin1(shown), QStringLiteral("A%1").arg(i, 3, 10, QChar(u'0')));
    }
    QCOMPARE(w.form.CallNumber, 11);
}

void TestForm1::sendsByButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("fullColour");
    QTest::addColumn<int>("windowNumberItem");
    QTest::addColumn<QString>("length");
    // The last byte of a frame is the XOR of everything from the address to the end of the data.
    // In the first row 01 ^ A3 ^ 89 ^ 04 ^ 41 ^ 00 ^ 20 ^ 00 = 4E. A cell is 8 dots, so 32 dots
    // give four cells; the window number takes two and leaves room for A and one space.
    QTest::addColumn<QByteArray>("expected");
    // A text "A" on short lines: frames worked out by hand.
    QTest::newRow("upper temporary, 16-dot number keeps 2 cells")
        << "Button7"
        << "Edit2"
        << "1" << false << 1 << "32" << QByteArray::fromHex("A0 90 01 A3 89 04 41 00 20 00 4E");
    // This line gives up no cells to the window number: all four stay, A and three spaces, so the
    // length byte is 08.
    QTest::newRow("lower stored, 16-dot number keeps nothing")
        << "Button6"
        << "Edit1"
        << "1" << false << 1 << "32"
        << QByteArray::fromHex("A0 90 01 A4 89 08 41 00 20 00 20 00 20 00 45");
    // Only the low byte of the address is sent: 300 - 256 = 44, which is 2C in hex. The limit of
    // three typed characters lets 300 through.
    QTest::newRow("address 300 sends 0x2C")
        << "Button2"
        << "Edit20"
        << "300" << false << 0 << "16" << QByteArray::fromHex("A0 90 2C A2 89 04 41 00 20 00 62");
    QTest::newRow("address 255") << "Button2"
                                 << "Edit20"
                                 << "255" << false << 0 << "16"
                                 << QByteArray::fromHex("A0 90 FF A2 89 04 41 00 20 00 B1");
    // Against the dual-colour row with address 5 only the fifth byte differs, C9 for 89, and with
    // it the check byte, 0B for 4B.
    QTest::newRow("full-colour board")
        << "Button2"
        << "Edit20"
        << "5" << true << 0 << "16" << QByteArray::fromHex("A0 90 05 A2 C9 04 41 00 20 00 0B");
    // 23 / 8 rounds down to 2 cells, so the frame carries the same four data bytes as a length of
    // 16.
    QTest::newRow("length not a multiple of 8")
        << "Button2"
        << "Edit20"
        << "5" << false << 0 << "23" << QByteArray::fromHex("A0 90 05 A2 89 04 41 00 20 00 4B");
}

void TestForm1::sendsByButton() {
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, address);
    QFETCH(bool, fullColour);
    QFETCH(int, windowNumberItem);
    QFETCH(QString, length);
    QFETCH(QByteArray, expected);
    PtyPair pty;
    Window w;
    w.openPort(pty.slavePath());
    if (fullColour) w.click(w.form.RadioButton4);
    w.form.ComboBox5->setCurrentIndex(windowNumberItem);
    w.typeCombo(w.form.ComboBox8, length);
    w.type(w.form.Edit21, address);
    w.type(w.form.findChild<QLineEdit*>(field), QStringLiteral("A"));
    w.click(w.form.findChild<QPushButton*>(button));
    QCOMPARE(pty.readUntilQuiet().toHex(' '), expected.toHex(' '));
}

void TestForm1::sendWhileClosed() {
    PtyPair pty;
    Window w;
    w.form.ComboBox1->setEditText(pty.slavePath()); // typed, never opened
    for (QPushButton* b : {w.form.Button2, w.form.Button7, w.form.Button6, w.form.Button1})
        w.click(b);
    // The call is counted even though the port is closed. Of the four buttons only Button1 moves
    // the counter, so four clicks take it from 1 to 2.
    QCOMPARE(w.form.CallNumber, 2);
    QVERIFY(w.nothingShown());
    // Opened afterwards, the line carries nothing that was sent before.
    w.openPort(pty.slavePath());
    // Nothing may be queued while the port is closed, or old texts would reach the display as soon
    // as it opens.
    QVERIFY(pty.readUntilQuiet(300).isEmpty());
}

void TestForm1::badNumbers_data() {
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("text");
    // Edit21 holds at most 3 characters, so a long number never reaches it.
    for (const QString& text : {QStringLiteral("abc"), QString(), QStringLiteral(" "),
                                QStringLiteral("12a"), QStringLiteral("１２")})
        QTest::addRow("Edit21 '%s'", qPrintable(text)) << QStringLiteral("Edit21") << text;
    // Full-width digits, a trailing space and a number beyond the int range are refused as well:
    // 99999999999 is far above 2147483647.
    for (const QString& text :
         {QStringLiteral("abc"), QString(), QStringLiteral("12a"), QStringLiteral("99999999999"),
          QStringLiteral("１２８"), QStringLiteral("128 ")})
        QTest::addRow("ComboBox8 '%s'", qPrintable(text)) << QStringLiteral("ComboBox8") << text;
}

void TestForm1::badNumbers() {
    QFETCH(QString, fieldName);
    QFETCH(QString, text);
    PtyPair pty;
    Window w;
    w.openPort(pty.slavePath());
    if (fieldName == QStringLiteral("Edit21"))
        w.type(w.form.Edit21, text);
    else
        w.typeCombo(w.form.ComboBox8, text);
    const QString error = QStringLiteral("'%1' is not a valid integer value.").arg(text);
    for (QPushButton* b : {w.form.Button2, w.form.Button7, w.form.Button6, w.form.Button1})
        w.click(b);
    // Each of the four buttons needs both numbers, so every click must report the same error once.
    QCOMPARE(w.log.errors, QStringList(4, error));
    // A bad number stops the send before the call is counted, unlike a closed port, where the call
    // does count.
    QCOMPARE(w.form.CallNumber, 1);
    QVERIFY(pty.readUntilQuiet(300).isEmpty());
}

void TestForm1::tooLongTextRefused() {
    PtyPair pty;
    Window w;
    w.openPort(pty.slavePath());
    // Each letter takes two bytes, so 128 of them give 256, one more than the single length byte
    // can hold.
    w.form.Edit20->setText(QString(128, u'a')); // 256 data bytes
    w.click(w.form.Button2);
    QCOMPARE(w.log.messages.size(), 1);
    QVERIFY(w.log.messages[0].contains(QStringLiteral("255")));
    QVERIFY(pty.readUntilQuiet(300).isEmpty());

    // 255 data bytes still go out whole.
    w.form.Edit20->setText(QStringLiteral("请") + QString(126, u'a'));
    // The Chinese character takes 3 bytes and the 126 letters 252, together 255; with six bytes in
    // front and the check byte behind, the frame is 262 long.
    w.click(w.form.Button2);
    const QByteArray frame = pty.readUntilQuiet();
    QCOMPARE(frame.size(), 262);
    QCOMPARE(quint8(frame[5]), quint8(255));
    QCOMPARE(w.log.messages.size(), 1);
}

void TestForm1::errorBoxLooksLikeThePlatformOne() {
    TForm1 form(emptyFolder()); // the real message boxes
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Edit21->setText(QStringLiteral("abc"));
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // The timer must be set before the click: the box runs its own event loop inside the click,
    // and only there can this code read and close it. Without accept() the click would not return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // If no box is up, the values stay empty and the compares below fail, rather than the test
        // crashing on a null pointer.
        if (!box) return;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        box->accept();
    });
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("双行屏测试"));
    QCOMPARE(text, QStringLiteral("'abc' is not a valid integer value."));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void TestForm1::exitClosesThePort() {
    PtyPair pty;
    Window w;
    w.openPort(pty.slavePath());
    QVERIFY(w.form.ComPort->isStarted());
    // The click has to happen inside exec(): a quit asked for before the loop runs has no effect.
    QTimer::singleShot(0, [&] { w.click(w.form.Button3); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); }); // guard: exit must come first
    // A result of 0 means that the exit button ended the loop; 1 would mean that the guard did.
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!w.form.ComPort->isStarted());
    // The port is free again: another program can open it.
    QSerialPort other;
    other.setPortName(pty.slavePath());
    // QSerialPort opens a port for exclusive use, so this succeeds only once the window has let go
    // of it.
    QVERIFY(other.open(QIODevice::ReadWrite));
    QVERIFY(w.nothingShown());
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
