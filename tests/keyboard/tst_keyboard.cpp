// The on-screen keyboard: keys, layers, the keystrokes they send and the
// window sizes, in the real window.

#include "app/form1.h"
#include "app/widgets.h"
#include "keyboard/keytables.h"
#include "keyboard/sendkeys.h"
#include "support/testwindow.h"
#include "text/gbk.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

using namespace winscreen;
using winscreen::test::outputDir;
using winscreen::test::TestWindow;

// Drives the keyboard panel with mouse clicks and reads the result back from the form's fields,
// captions and geometry. The tests that type or switch layers build a ShownWindow, open the panel
// with Button5 and then call press(), which clicks a key by number and runs the event loop before
// the outcome is compared. Typing also needs the window active and a field focused first, because
// the keystrokes go to whatever holds the focus. Layer and language state live in the window, so
// each test that needs one builds its own. Caption sizes, GBK lengths and the key notation are
// checked by direct calls, with no window.
Q_DECLARE_METATYPE(winscreen::KeyStroke)

namespace {

// Shown and activated before a test uses it: a window that is not active has no focus widget to
// receive the keys.
struct ShownWindow : TestWindow {
    ShownWindow() {
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }
    // Keys are numbered from 1 as in their object names, while the array starts at 0, so n must be
    // 1 to 48.
    TTransparentButton* key(int n) { return form.KeyButtons[n - 1]; }
    void press(int n) {
        QTest::mouseClick(key(n), Qt::LeftButton);
        QCoreApplication::processEvents(); // the posted key events
    }
};

// Counts the Ctrl+Space presses a widget receives.
class CtrlSpaceCounter : public QObject {
public:
    // Grows by one for each matching press; the tests compare running totals and do not reset it.
    int count = 0;
    // The modifiers must equal Ctrl exactly, so Ctrl+Shift+Space is not counted. Returning false
    // lets the event go on to the watched widget, which therefore still has the chance to type a
    // blank.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Space && k->modifiers() == Qt::ControlModifier) ++count;
        }
        return false;
    }
};

} // namespace

// Qt Test runs the private slots in the order declared and takes the rows for a slot from the one
// of the same name ending in _data.
class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void keysBuiltOnce();
    void captionSize_data();
    void captionSize();
    void ideographsAreTwoGbkBytes();
    void typingIntoTheFocusedField();
    void layerSwitch();
    void languageKey();
    void openAndClose_data();
    void openAndClose();
    void notation_data();
    void notation();
    void picture();
};

void TestKeyboard::keysBuiltOnce() {
    TestWindow w;
    // isHidden() tells that the panel itself is hidden; isVisible() would be false anyway, as this
    // window is not shown.
    QVERIFY(w.form.Panel1->isHidden());
    for (int n = 1; n <= 48; ++n) {
        TTransparentButton* k = w.form.KeyButtons[n - 1];
        QVERIFY(k);
        QCOMPARE(k->objectName(), QStringLiteral("TBKey%1").arg(n));
        QCOMPARE(k->parentWidget(), w.form.Panel1);
        // Twelve keys to a row, 50 pixels square at a pitch of 55. Key 24 has index 23, so column
        // 11 and row 1, which puts it at x = 27 + 605 = 632, y = 60.
        QCOMPARE(k->geometry(), QRect(27 + 55 * ((n - 1) % 12), 5 + 55 * ((n - 1) / 12), 50, 50));
        QCOMPARE(k->text(), LowerKeys[n - 1]);
        QCOMPARE(k->focusPolicy(), Qt::NoFocus);
        QCOMPARE(k->captionColor(), QColor(255, 0, 0));
        QVERIFY(k->font().bold() && !k->font().italic());
        // QFont gives back the family that was asked for, so this holds even where that font is
        // not installed.
        QCOMPARE(k->font().family(), QStringLiteral("楷体_GB2312"));
    }
    QCOMPARE(w.form.KeyButtons[23]->text(), QStringLiteral("退格"));
    QCOMPARE(w.form.KeyButtons[47]->text(), QStringLiteral("关闭"));
    // The search goes through all descendants, so a second set of keys under another parent would
    // also raise the count above 48.
    QCOMPARE(w.form.findChildren<TTransparentButton*>(QRegularExpression(QStringLiteral("^TBKey")))
                 .size(),
             48);
}

// Captions that take two bytes in GBK get 15 points, the others 28. The euro sign and the emoji
// mark the boundary: both lie outside ASCII, yet each becomes a single byte.
void TestKeyboard::captionSize_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("points");
    QTest::newRow("empty") << QString() << 28;
    QTest::newRow("digit") << QStringLiteral("1") << 28;
    QTest::newRow("ideograph") << QStringLiteral("退格") << 15;
    QTest::newRow("first ideograph") << QStringLiteral("一") << 15;
    QTest::newRow("last ideograph of GBK's range") << QStringLiteral("龥") << 15;
    QTest::newRow("full-width colon") << QStringLiteral("：") << 15;
    QTest::newRow("pinyin letter") << QStringLiteral("ā") << 15;
    QTest::newRow("euro, GBK 0x80") << QStringLiteral("€") << 28;
    QTest::newRow("not in GBK, sent as '?'") << QStringLiteral("😀") << 28;
}

void TestKeyboard::captionSize() {
    QFETCH(QString, caption);
    QFETCH(int, points);
    QCOMPARE(keyFontPoints(caption), points);
}

void TestKeyboard::ideographsAreTwoGbkBytes() {
    // The captions' size is told from the ideographs' range without converting:
    // every one of them must be two GBK bytes from 0x81.
    for (char16_t c = 0x4E00; c <= 0x9FA5; ++c) {
        // Without the cast to quint8, a lead byte such as 0xB0 would be negative where char is
        // signed and would fail the comparison with 0x81.
        const QByteArray bytes = toGbk(QString(QChar(c)));
        if (bytes.size() != 2 || quint8(bytes[0]) < 0x81)
            QFAIL(qPrintable(QStringLiteral("U+%1 is %2 in GBK")
                                 .arg(int(c), 4, 16)
                                 .arg(QString::fromLatin1(bytes.toHex()))));
    }
}

void TestKeyboard::typingIntoTheFocusedField() {
    ShownWindow w;
    w.form.Edit20->clear();
    w.form.Edit20->setFocus();
    TestWindow::click(w.form.Button5);
    // Key numbers counted from 1, as press() takes them.
    const int q = 13, layer = 36, plus = 12, backspace = 24, space = 46;
    // Each text is the whole field after that press, so the steps depend on their order. The layer
    // key adds nothing itself but changes what follows: key 23 types ";" on the upper layer and
    // "@" after the return to the lower one.
    QList<std::pair<int, QString>> steps = {
        {q, QStringLiteral("q")},          {layer, QStringLiteral("q")},
        {q, QStringLiteral("qQ")},         {plus, QStringLiteral("qQ+")},
        {backspace, QStringLiteral("qQ")}, {space, QStringLiteral("qQ ")},
        {23, QStringLiteral("qQ ;")},      {layer, QStringLiteral("qQ ;")},
        {23, QStringLiteral("qQ ;@")},     {11, QStringLiteral("qQ ;@-")}};
    for (const auto& [n, text] : steps) {
        w.press(n);
        QCOMPARE(w.form.Edit20->text(), text);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.form.Edit20));
    }
    // The keys type wherever the focus is.
    w.form.Edit21->setFocus();
    // With everything selected the typed character replaces the old text, so the result does not
    // depend on what Edit21 held at the start.
    w.form.Edit21->selectAll();
    w.press(3);
    QCOMPARE(w.form.Edit21->text(), QStringLiteral("3"));
}

void TestKeyboard::layerSwitch() {
    ShownWindow w;
    TestWindow::click(w.form.Button5);
    w.press(47); // 英文 -> 中文
    QCOMPARE(w.key(47)->text(), QStringLiteral("中文"));
    w.press(36); // to the upper layer
    for (int n = 1; n <= 48; ++n) {
        QCOMPARE(w.key(n)->text(), UpperKeys[n - 1]);
        // These five positions carry Chinese captions on both layers, hence the smaller font; a
        // switch must set the size along with the text.
        const bool chinese = n == 24 || n == 36 || n == 46 || n == 47 || n == 48;
        QCOMPARE(w.key(n)->font().pointSize(), chinese ? 15 : 28);
    }
    w.press(47); // 中文 -> 英文
    QCOMPARE(w.key(47)->text(), QStringLiteral("英文"));
    w.press(36); // back to the lower layer, whatever key 47 showed
    for (int n = 1; n <= 48; ++n) {
        QCOMPARE(w.key(n)->text(), LowerKeys[n - 1]);
        const bool chinese = n == 24 || n == 36 || n == 46 || n == 47 || n == 48;
        QCOMPARE(w.key(n)->font().pointSize(), chinese ? 15 : 28);
    }
    QCOMPARE(w.key(47)->text(), QStringLiteral("英文"));
}

void TestKeyboard::languageKey() {
    ShownWindow w;
    TestWindow::click(w.form.Button5);
    w.form.Edit1->setText(QStringLiteral("ab"));
    w.form.Edit1->setFocus();
    CtrlSpaceCounter counter;
    // The counter is declared after the window and so destroyed first; Qt drops an event filter
    // when its object goes.
    w.form.Edit1->installEventFilter(&counter);
    w.press(47);
    QCOMPARE(counter.count, 1);
    w.press(47);
    QCOMPARE(counter.count, 2);
    w.press(36); // the layer key sends nothing
    w.press(36);
    QCOMPARE(counter.count, 2);
    QCOMPARE(w.form.Edit1->text(), QStringLiteral("ab")); // Ctrl+Space types no blank
}

// The tops centre the outer height on the display: open (768 - 700) / 2 = 34, closed (768 - 460) /
// 2 = 154. On a display 600 high the open window is taller than the screen, so its top is (600 -
// 700) / 2 = -50.
void TestKeyboard::openAndClose_data() {
    QTest::addColumn<int>("displayWidth");
    QTest::addColumn<int>("displayHeight");
    QTest::addColumn<int>("openTop");
    QTest::addColumn<int>("closedTop");
    QTest::newRow("1024 x 768") << 1024 << 768 << 34 << 154;
    QTest::newRow("600 high") << 800 << 600 << -50 << 70;
}

void TestKeyboard::openAndClose() {
    QFETCH(int, displayWidth);
    QFETCH(int, displayHeight);
    QFETCH(int, openTop);
    QFETCH(int, closedTop);
    ShownWindow w;
    w.form.DesktopWidth = displayWidth; // the size read at start-up is used
    w.form.DesktopHeight = displayHeight;
    // Opening must centre the window again instead of keeping this position.
    w.form.move(3, 3); // moved by the operator
    const int left = (displayWidth - w.form.frameGeometry().width()) / 2;
    for (int i = 0; i < 2; ++i) { // opening twice applies the same again
        TestWindow::click(w.form.Button5);
        QCOMPARE(w.form.outerHeight(), 700);
        QCOMPARE(w.form.pos(), QPoint(left, openTop));
        QCOMPARE(w.form.Panel1->geometry(), QRect(0, 420, 704, 227));
        QVERIFY(w.form.Panel1->isVisible() && w.form.Panel1->isEnabled());
        QCOMPARE(w.form.width(), 699);
    }
    // Among siblings, a later child is painted over an earlier one, so this order keeps the labels
    // and the shape above the panel where they overlap.
    const QObjectList order = w.form.children();
    QVERIFY(order.indexOf(w.form.Label0) > order.indexOf(w.form.Panel1));
    QVERIFY(order.indexOf(w.form.Label2) > order.indexOf(w.form.Label0));
    QVERIFY(order.indexOf(w.form.Shape1) > order.indexOf(w.form.Label2));
    // The status bar keeps to the bottom, below the keys.
    QCOMPARE(w.form.StatusBar1->geometry().bottom(), w.form.height() - 1);
    // The sum is the lower edge of the fourth key row: 420 for the panel, 5 for its margin, four
    // pitches of 55, less the gap of 5 after the last row, giving 640.
    QVERIFY(w.form.StatusBar1->geometry().top() >= 420 + 5 + 4 * 55 - 5);

    TestWindow::click(w.key(48));
    QVERIFY(w.form.Panel1->isHidden());
    QVERIFY(!w.form.Panel1->isEnabled());
    QCOMPARE(w.form.outerHeight(), 460);
    QCOMPARE(w.form.height(), 426);
    QCOMPARE(w.form.pos(), QPoint(left, closedTop));
    // The bar ends exactly at the client height: 401 + 25 = 426.
    QCOMPARE(w.form.StatusBar1->geometry(), QRect(0, 401, 699, 25));
}

// In the notation "+" marks Shift and "^" marks Ctrl for the next key, so a literal plus needs
// braces. "+ab" therefore gives Shift+A and a plain B, typed as "Ab". Ctrl+Space and Backspace
// carry no text, and a text that cannot be parsed must leave the list of strokes empty.
void TestKeyboard::notation_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QList<int>>("modifiers");
    QTest::addColumn<QString>("typed");
    const int S = Qt::ShiftModifier, C = Qt::ControlModifier;
    QTest::newRow("q") << "q" << true << QList<int>{Qt::Key_Q} << QList<int>{0} << "q";
    QTest::newRow("Q with Shift") << "Q" << true << QList<int>{Qt::Key_Q} << QList<int>{S} << "Q";
    QTest::newRow("@ with Shift") << "@" << true << QList<int>{Qt::Key_At} << QList<int>{S} << "@";
    QTest::newRow("- plain") << "-" << true << QList<int>{Qt::Key_Minus} << QList<int>{0} << "-";
    QTest::newRow("braced plus") << "{+}" << true << QList<int>{Qt::Key_Plus} << QList<int>{S}
                                 << "+";
    QTest::newRow("space") << " " << true << QList<int>{Qt::Key_Space} << QList<int>{0} << " ";
    QTest::newRow("Ctrl+Space") << "^ " << true << QList<int>{Qt::Key_Space} << QList<int>{C} << "";
    QTest::newRow("backspace") << "{Backspace}" << true << QList<int>{Qt::Key_Backspace}
                               << QList<int>{0} << "";
    QTest::newRow("Shift mark applies to one key")
        << "+ab" << true << QList<int>{Qt::Key_A, Qt::Key_B} << QList<int>{S, 0} << "Ab";
    QTest::newRow("unknown name") << "{Nowhere}" << false << QList<int>{} << QList<int>{} << "";
    QTest::newRow("Chinese has no key") << "请" << false << QList<int>{} << QList<int>{} << "";
}

void TestKeyboard::notation() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QList<int>, keys);
    QFETCH(QList<int>, modifiers);
    QFETCH(QString, typed);
    QList<KeyStroke> strokes;
    QCOMPARE(parseKeyNotation(text, &strokes), valid);
    // Must come before the loop, which uses the index of a stroke to read the expected lists.
    QCOMPARE(strokes.size(), keys.size());
    QString all;
    for (int i = 0; i < strokes.size(); ++i) {
        QCOMPARE(strokes[i].key, keys[i]);
        QCOMPARE(int(strokes[i].modifiers), modifiers[i]);
        all += strokes[i].text;
    }
    QCOMPARE(all, typed);
}

void TestKeyboard::picture() {
    ShownWindow w;
    TestWindow::click(w.form.Button5);
    const QString path = outputDir() + QStringLiteral("/form1-keyboard.png");
    QVERIFY(w.form.grab().save(path));
    qInfo("window picture with the keyboard: %s", qPrintable(path));
    for (int n = 1; n <= 48; ++n) {
        TTransparentButton* k = w.key(n);
        QVERIFY(k->isVisible());
        // A key is 50 pixels wide, so its caption may take at most 48.
        QVERIFY2(QFontMetrics(k->font()).horizontalAdvance(k->text()) <= k->width() - 2,
                 qPrintable(k->objectName()));
        // The lower edge is mapped to the form's coordinates because the key's own position is
        // relative to the panel, while the status bar's is relative to the form.
        QVERIFY(k->mapTo(&w.form, QPoint(0, k->height())).y() <= w.form.StatusBar1->y());
    }
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
