// The window on the operator's desktop: keys as on Windows (Return and Enter
// click the focused button; Escape closes the on-screen keyboard and the
// traffic log), and Ctrl+L named where the operator looks.

#include "app/logwindow.h"
#include "support/testwindow.h"

#include <QTest>

using namespace winscreen;
using namespace winscreen::test;

class TestDesktop : public QObject {
    Q_OBJECT
private slots:
    void returnClicksTheFocusedButton_data();
    void returnClicksTheFocusedButton();
    void returnInAFieldClicksNothing();
    void escapeClosesKeyboardAndLog();
    void ctrlLIsNamed();
};

void TestDesktop::returnClicksTheFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter (keypad)") << int(Qt::Key_Enter);
}

void TestDesktop::returnClicksTheFocusedButton() {
    // The port opens and closes with the key on "打开通讯口", as with a click.
    QFETCH(int, key);
    PtyPair pty;
    TestWindow w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    w.form.ComboBox1->setEditText(pty.slavePath());
    w.form.OpenCom->setFocus();
    QTest::keyClick(w.form.OpenCom, Qt::Key(key));
    QCOMPARE(w.form.OpenCom->text(), ClosePortCaption);
    QTest::keyClick(w.form.OpenCom, Qt::Key(key));
    QCOMPARE(w.form.OpenCom->text(), OpenPortCaption);
    // "发送测试数据" by the key puts the same frame on the line as by a click.
    w.form.ComboBox1->setEditText(pty.slavePath());
    TestWindow::click(w.form.OpenCom);
    TestWindow::click(w.form.Button2);
    const QByteArray clicked = pty.readUntilQuiet();
    w.form.Button2->setFocus();
    QTest::keyClick(w.form.Button2, Qt::Key(key));
    QCOMPARE(pty.readUntilQuiet().toHex(' '), clicked.toHex(' '));
    QVERIFY(!clicked.isEmpty());
}

void TestDesktop::returnInAFieldClicksNothing() {
    PtyPair pty;
    TestWindow w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    w.openPort(pty.slavePath());
    w.form.Edit20->setFocus();
    QTest::keyClick(w.form.Edit20, Qt::Key_Return);
    QVERIFY(!pty.waitReadable(300));
    QCOMPARE(w.form.OpenCom->text(), ClosePortCaption);
}

void TestDesktop::escapeClosesKeyboardAndLog() {
    TestWindow w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    const int closedHeight = w.form.height();
    TestWindow::click(w.form.Button5); // "屏幕键盘"
    QVERIFY(w.form.Panel1->isVisible());
    QTest::keyClick(&w.form, Qt::Key_Escape);
    QVERIFY(!w.form.Panel1->isVisible());
    QCOMPARE(w.form.height(), closedHeight); // as its "关闭" key leaves the window
    // The traffic log's window closes with Escape as a dialog does.
    w.form.showTrafficLog();
    TLogWindow* log = w.form.logWindow();
    QVERIFY(log && log->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(log));
    QTest::keyClick(log, Qt::Key_Escape);
    QVERIFY(!log->isVisible());
}

void TestDesktop::ctrlLIsNamed() {
    TestWindow w;
    QVERIFY2(w.form.StatusBar1->toolTip().contains(QStringLiteral("Ctrl+L")), qPrintable(w.form.StatusBar1->toolTip()));
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
