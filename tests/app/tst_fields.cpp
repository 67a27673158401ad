// The small behaviours of the setting fields, driven through the real window.

#include "app/form1.h"
#include "app/widgets.h"
#include "support/testwindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace winscreen;
using winscreen::test::TestWindow;

namespace {

const QColor Red(255, 0, 0), Lime(0, 255, 0), Yellow(255, 255, 0), Blue(0, 0, 255),
    Teal(0, 128, 128), White(255, 255, 255);

// A label draws its text in WindowText, a combo box in Text, so the two helpers must read
// different palette roles.
QColor labelColour(QLabel* l) {
    return l->palette().color(QPalette::WindowText);
}
QColor boxColour(QComboBox* c) {
    return c->palette().color(QPalette::Text);
}

// Picks an item from the drop-down list with the mouse, as an operator does.
void choose(QComboBox* box, int index) {
    box->showPopup();
    // The list opens in a window of its own, and its item positions can be relied on only once
    // that window is on screen.
    QAbstractItemView* view = box->view();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    const QRect r = view->visualRect(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    // The list may close a little after the click; returning earlier would let the caller check
    // colour or focus too soon.
    QTRY_VERIFY(!view->isVisible());
}

// Without an active window QApplication::focusWidget() can be null, so the tests that check where
// the focus goes use this type. The others make do with a plain TestWindow.
struct ShownWindow : TestWindow {
    ShownWindow() {
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }
};

} // namespace

// Qt Test runs the private slots in the order declared and feeds a slot from the one of the same
// name plus _data. Each test builds its own window, so no state passes between them.
class TestFields : public QObject {
    Q_OBJECT
private slots:
    void digitCheck_data();
    void digitCheck();
    void emptyDigitChangesNothing();
    void boardSwitchKeepsDigitsAndColours();
    void pickedColourAndFocus();
    void typedDigitMovesFocusAtOnce();
    void lengthBoxRunsTheChineseColourPicker();
    void emptyPickerChangesNothing();
    void selectedBoardClickedAgain();
    void stepper_data();
    void stepper();
    void stepperNotANumber_data();
    void stepperNotANumber();
    void windowNumberFollowsAddress();
    void statusClickWhileShowingReply();
};

// A dual-colour board takes the digits 1 to 3, a full-colour board 1 to 7. Whatever lies outside,
// zero and letters included, is replaced by 1 in the field and so turns the legend red.
void TestFields::digitCheck_data() {
    QTest::addColumn<bool>("fullColour");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("dual 4 becomes 1") << false << "Edit13"
                                      << "4"
                                      << "1" << Red;
    QTest::newRow("full 4 stays blue") << true << "Edit13"
                                       << "4"
                                       << "4" << Blue;
    QTest::newRow("dual 3 yellow") << false << "Edit13"
                                   << "3"
                                   << "3" << Yellow;
    QTest::newRow("dual 2 lime") << false << "Edit16"
                                 << "2"
                                 << "2" << Lime;
    QTest::newRow("full 6 dark teal") << true << "Edit16"
                                      << "6"
                                      << "6" << Teal;
    QTest::newRow("full 7 white") << true << "Edit16"
                                  << "7"
                                  << "7" << White;
    QTest::newRow("dual 0 becomes 1") << false << "Edit13"
                                      << "0"
                                      << "1" << Red;
    QTest::newRow("full 0 becomes 1") << true << "Edit16"
                                      << "0"
                                      << "1" << Red;
    QTest::newRow("dual letter becomes 1") << false << "Edit16"
                                           << "a"
                                           << "1" << Red;
    QTest::newRow("full letter becomes 1") << true << "Edit13"
                                           << "x"
                                           << "1" << Red;
    QTest::newRow("full 8 becomes 1") << true << "Edit13"
                                      << "8"
                                      << "1" << Red;
}

void TestFields::digitCheck() {
    QFETCH(bool, fullColour);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QColor, colour);
    TestWindow w;
    // The board has to be chosen before typing: the limit is applied when the digit is typed, and
    // a later switch does not check the field again.
    if (fullColour) TestWindow::click(w.form.RadioButton4);
    auto* edit = w.form.findChild<QLineEdit*>(field);
    // Edit13 colours Label11 and Edit16 colours Label26. A further field in the table would need
    // its legend added here, as anything but Edit13 falls to Label26.
    QLabel* legend = field == QStringLiteral("Edit13") ? w.form.Label11 : w.form.Label26;
    TestWindow::type(edit, typed);
    QCOMPARE(edit->text(), kept);
    QCOMPARE(labelColour(legend), colour);
}

void TestFields::emptyDigitChangesNothing() {
    TestWindow w;
    TestWindow::click(w.form.RadioButton4);
    TestWindow::type(w.form.Edit13, QStringLiteral("5"));
    QCOMPARE(labelColour(w.form.Label11), QColor(255, 0, 255));
    // An emptied field is not treated like 0 or a letter: no 1 is put in, and the legend keeps the
    // magenta of the deleted 5.
    QTest::keyClick(w.form.Edit13, Qt::Key_Backspace);
    QCOMPARE(w.form.Edit13->text(), QString());
    QCOMPARE(labelColour(w.form.Label11), QColor(255, 0, 255));
}

void TestFields::boardSwitchKeepsDigitsAndColours() {
    TestWindow w;
    TestWindow::click(w.form.RadioButton4);
    QCOMPARE(w.form.Label21->text(), QStringLiteral("呼叫内容颜色(1-7)："));
    QVERIFY(w.form.Label19->isEnabled());
    QCOMPARE(w.form.ComboBox2->count(), 7);
    // 6 is valid only on the full-colour board, so after the switch back it shows whether the
    // field is left alone or turned into 1.
    TestWindow::type(w.form.Edit16, QStringLiteral("6"));
    TestWindow::click(w.form.RadioButton3);
    QCOMPARE(w.form.Edit16->text(), QStringLiteral("6")); // not checked again
    QCOMPARE(labelColour(w.form.Label26), Teal);
    QCOMPARE(w.form.Label21->text(), QStringLiteral("呼叫内容颜色(1-3)："));
    QVERIFY(!w.form.Label19->isEnabled());
    for (QComboBox* c : {w.form.ComboBox2, w.form.ComboBox3, w.form.ComboBox6})
        QCOMPARE(c->count(), 3);
}

void TestFields::pickedColourAndFocus() {
    ShownWindow w;
    TestWindow::click(w.form.RadioButton4);
    w.form.ComboBox2->setFocus();
    choose(w.form.ComboBox2, 3); // 4=蓝色
    QCOMPARE(w.form.ComboBox2->currentText(), QStringLiteral("4=蓝色"));
    QCOMPARE(boxColour(w.form.ComboBox2), Blue);
    // After a mouse pick the move to Edit20 may arrive only with later events, so this check waits
    // for it.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.form.Edit20));
    // The board switch sets the list in code: the blue letters stay.
    TestWindow::click(w.form.RadioButton3);
    QCOMPARE(w.form.ComboBox2->currentText(), QStringLiteral("1=红色"));
    QCOMPARE(boxColour(w.form.ComboBox2), Blue);

    choose(w.form.ComboBox3, 1); // 2=绿色
    QCOMPARE(boxColour(w.form.ComboBox3), Lime);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.form.Edit14));
}

void TestFields::typedDigitMovesFocusAtOnce() {
    ShownWindow w;
    w.form.ComboBox6->lineEdit()->clear();
    w.form.ComboBox6->setFocus();
    // focusWidget() is asked again for each key, so the second key lands wherever the first has
    // sent the focus: 3 in ComboBox6, x in Edit20.
    QTest::keyClick(QApplication::focusWidget(), '3');
    QTest::keyClick(QApplication::focusWidget(), 'x');
    QCOMPARE(w.form.ComboBox6->currentText(), QStringLiteral("3"));
    QCOMPARE(boxColour(w.form.ComboBox6), Yellow);
    // This check does not wait: the focus must have moved by the time the keystroke returns, or
    // the next key would go into the wrong field.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.form.Edit20));
    QVERIFY(w.form.Edit20->text().endsWith(u'x'));
}

void TestFields::lengthBoxRunsTheChineseColourPicker() {
    ShownWindow w;
    w.form.ComboBox6->setEditText(QStringLiteral("2=绿色")); // set in code: no change yet
    // The text says green while the letters are still red; this mismatch lets the later change to
    // lime be seen as the work of ComboBox8.
    QCOMPARE(boxColour(w.form.ComboBox6), Red);
    w.form.Edit20->clear();
    w.form.ComboBox8->lineEdit()->clear();
    w.form.ComboBox8->setFocus();
    // The first keystroke goes into the length, the next into Edit20.
    QTest::keyClick(QApplication::focusWidget(), '9');
    QTest::keyClick(QApplication::focusWidget(), '6');
    QCOMPARE(w.form.ComboBox8->currentText(), QStringLiteral("9"));
    QCOMPARE(w.form.Edit20->text(), QStringLiteral("6"));
    QCOMPARE(boxColour(w.form.ComboBox6), Lime);
    QCOMPARE(boxColour(w.form.ComboBox8), QApplication::palette().color(QPalette::Text));
}

void TestFields::emptyPickerChangesNothing() {
    ShownWindow w;
    w.form.ComboBox3->setFocus();
    // With everything selected one Backspace empties the box, so no half-deleted text is left to
    // be read as a digit on the way.
    w.form.ComboBox3->lineEdit()->selectAll();
    QTest::keyClick(w.form.ComboBox3->lineEdit(), Qt::Key_Backspace);
    QCOMPARE(w.form.ComboBox3->currentText(), QString());
    QCOMPARE(boxColour(w.form.ComboBox3), Red);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.form.ComboBox3));
}

void TestFields::selectedBoardClickedAgain() {
    TestWindow w;
    w.form.ComboBox6->setEditText(QStringLiteral("2"));
    TestWindow::click(w.form.RadioButton3); // already selected
    // Rebuilding the lists would put 1=红色 back, as a real switch does; the kept 2 shows that they
    // were left alone.
    QCOMPARE(w.form.ComboBox6->currentText(), QStringLiteral("2"));
    QCOMPARE(w.form.ComboBox6->count(), 3);
}

// Plus adds one and caps the result at 254. Minus subtracts one, except from 1 and from the
// smallest int, which stay.
void TestFields::stepper_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("plus");
    QTest::addColumn<QString>("after");
    QTest::newRow("+ 254 stays") << "254" << true << "254";
    QTest::newRow("+ 300 comes down") << "300" << true << "254";
    QTest::newRow("+ -3") << "-3" << true << "-2";
    QTest::newRow("+ 007 loses its zeros") << "007" << true << "8";
    // This is the largest 32-bit int, so adding one before comparing with the limit would
    // overflow.
    QTest::newRow("+ largest number") << "2147483647" << true << "254";
    QTest::newRow("- 1 stays") << "1" << false << "1";
    QTest::newRow("- 2") << "2" << false << "1";
    // The lower stop holds for exactly 1: 0 is not raised to it but goes on to -1.
    QTest::newRow("- 0 goes on down") << "0" << false << "-1";
    QTest::newRow("- 255") << "255" << false << "254";
    QTest::newRow("- smallest number stays") << "-2147483648" << false << "-2147483648";
}

void TestFields::stepper() {
    QFETCH(QString, before);
    QFETCH(bool, plus);
    QFETCH(QString, after);
    ShownWindow w;
    w.form.Edit12->setText(before);
    w.form.Edit20->setFocus();
    TestWindow::click(plus ? w.form.TransparentButton1 : w.form.TransparentButton2);
    QCOMPARE(w.form.Edit12->text(), after);
    QCOMPARE(w.form.Edit14->text(), after);
    QCOMPARE(QApplication::focusWidget(),
             static_cast<QWidget*>(w.form.Edit20)); // never takes the focus
}

void TestFields::stepperNotANumber_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("letters") << "abc";
    QTest::newRow("empty") << "";
    QTest::newRow("trailing letter") << "12a";
}

void TestFields::stepperNotANumber() {
    QFETCH(QString, text);
    TestWindow w;
    w.form.Edit12->setText(text);
    // This must come after Edit12 is set, because a change there overwrites Edit14. The 9 then
    // marks that the failed step wrote nothing.
    w.form.Edit14->setText(QStringLiteral("9"));
    TestWindow::click(w.form.TransparentButton1);
    QCOMPARE(w.log.errors,
             QStringList{QStringLiteral("'%1' is not a valid integer value.").arg(text)});
    QCOMPARE(w.form.Edit12->text(), text);
    QCOMPARE(w.form.Edit14->text(), QStringLiteral("9"));
}

void TestFields::windowNumberFollowsAddress() {
    TestWindow w;
    w.form.Edit12->clear();
    // The spy is attached after the clear, so it counts only the two keystrokes: Edit14 must show
    // 1 and then 12.
    QSignalSpy shown(w.form.Edit14, &QLineEdit::textChanged);
    QTest::keyClicks(w.form.Edit12, QStringLiteral("12"));
    QCOMPARE(shown.count(), 2);
    QCOMPARE(shown.at(0).at(0).toString(), QStringLiteral("1"));
    QCOMPARE(shown.at(1).at(0).toString(), QStringLiteral("12"));
    TestWindow::type(w.form.Edit14, QStringLiteral("30")); // edited on its own
    QCOMPARE(w.form.Edit12->text(), QStringLiteral("12"));
    // The next key in Edit12 copies its whole text over the separate 30, blanks and letters
    // included.
    QTest::keyClicks(w.form.Edit12, QStringLiteral(" x"));
    QCOMPARE(w.form.Edit14->text(), QStringLiteral("12 x"));
}

void TestFields::statusClickWhileShowingReply() {
    TestWindow w;
    w.form.StatusBar1->setPanelText(0, QStringLiteral("回码：A0 32 "));
    // The panels are 300, 200 and 200 wide, so x = 20 hits the first and x = 650 the third. A
    // click drops the reply bytes and leaves the prefix.
    QTest::mouseClick(w.form.StatusBar1, Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(w.form.StatusBar1->panelText(0), QStringLiteral("回码："));
    QTest::mouseClick(w.form.StatusBar1, Qt::LeftButton, {}, QPoint(650, 10));
    QCOMPARE(w.form.StatusBar1->panelText(0), QStringLiteral("回码："));
}

QTEST_MAIN(TestFields)
#include "tst_fields.moc"
