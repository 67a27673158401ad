// The window on the operator's desktop: keys as on Windows (Return and Enter
// click the focused button; Escape closes the on-screen keyboard and the
// traffic log), and Ctrl+L named where the operator looks.

#include "app/logwindow.h"
#include "support/testwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QCheckBox>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <cmath>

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
    void namesForAScreenReader();
    void darkPaletteKeepsContrast();
};

namespace {

double luminance(const QColor& c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Each caption's contrast on what is drawn behind it: the nearest widget
// that fills its own background.
QMap<QString, double> captionContrasts(const QWidget& form) {
    QMap<QString, double> out;
    for (QWidget* w : form.findChildren<QWidget*>()) {
        // Captions drawn in the palette's text colour (the transparent
        // buttons draw theirs in a colour of their own).
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QCheckBox*>(w) && !qobject_cast<QRadioButton*>(w))
            continue;
        if (w->objectName().isEmpty() || !w->isVisibleTo(&form))
            continue;
        const QWidget* behind = w;
        while (behind && !behind->autoFillBackground())
            behind = behind->parentWidget();
        const QColor background = behind ? behind->palette().color(QPalette::Window) : form.palette().color(QPalette::Window);
        out[w->objectName()] = contrast(w->palette().color(w->foregroundRole()), background);
    }
    return out;
}

} // namespace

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

void TestDesktop::namesForAScreenReader() {
    // What a screen reader asks of the window: every field and box by its
    // caption, the port indicator by its state, the log view by its name.
    // A field's name; a box's (whose name on Linux is its value, as every
    // toolkit's there) is told by the label that names it.
    const auto nameOf = [](QWidget* widget) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
        if (!a)
            return QString();
        if (a->role() == QAccessible::ComboBox)
            for (const auto& [other, relation] : a->relations(QAccessible::Label))
                return other->text(QAccessible::Name);
        return a->text(QAccessible::Name);
    };
    PtyPair pty;
    TestWindow w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    // Fields by their caption, boxes by their label as the form shows it.
    const QList<QPair<const char*, QString>> expected = {
        {"Edit11", QStringLiteral("原屏地址")}, {"Edit12", QStringLiteral("新屏地址")}, {"Edit5", QStringLiteral("左移速度")},
        {"Edit14", QStringLiteral("新窗口号")}, {"Edit21", QStringLiteral("屏地址")},
        {"Edit20", QStringLiteral("上行上电信息（存储）")}, {"Edit22", QStringLiteral("下行临时信息（呼叫信息）")},
        {"ComboBox8", QStringLiteral("屏长度(显示点阵数)：")}, {"ComboBox3", QStringLiteral("窗口号颜色:")},
        {"ComboBox7", QStringLiteral("窗口号点阵：")}, {"ComboBox5", QStringLiteral("窗口号")},
        {"ComboBox6", QStringLiteral("汉字颜色")}, {"ComboBox2", QStringLiteral("字符颜色")},
        {"ComboBox1", QStringLiteral("通讯端口：")}, {"ComboBox4", QStringLiteral("无线信道(PC)")},
    };
    for (const auto& [objectName, name] : expected) {
        QWidget* widget = w.form.findChild<QWidget*>(QLatin1String(objectName));
        QVERIFY2(widget, objectName);
        QCOMPARE(nameOf(widget), name);
    }
    // Every field and box has a name of its own, never its group's title.
    QSet<QString> names;
    int fields = 0;
    for (QWidget* widget : w.form.findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(widget) && !qobject_cast<QComboBox*>(widget))
            continue;
        if (qobject_cast<QComboBox*>(widget->parentWidget()))
            continue; // a box's own edit part
        ++fields;
        const QString name = nameOf(widget);
        QVERIFY2(!name.isEmpty() && name != QLatin1String("窗口屏设置") && name != QLatin1String("窗口屏测试"),
                 qPrintable(widget->objectName() + u' ' + name));
        names << name;
    }
    QCOMPARE(fields, 21); // 13 fields and 8 boxes
    QCOMPARE(names.size(), fields);
    QCOMPARE(nameOf(w.form.Shape1), QStringLiteral("通讯口已关闭"));
    w.openPort(pty.slavePath());
    QCOMPARE(nameOf(w.form.Shape1), QStringLiteral("通讯口已打开"));
    w.form.showTrafficLog();
    QCOMPARE(nameOf(w.form.logWindow()->view()), QStringLiteral("Traffic log"));
}

void TestDesktop::darkPaletteKeepsContrast() {
    // Where the form fixes a background it fixes the text on it: a dark
    // desktop palette leaves every caption as readable as the light one, and
    // every caption in the default colour at 4.5:1 at least.
    QMap<QString, double> light;
    {
        TestWindow w;
        light = captionContrasts(w.form);
        // Under the light palette the fixed colours are the palette's own:
        // the window is drawn as it always was.
        for (QWidget* group : {static_cast<QWidget*>(w.form.GroupBox3), static_cast<QWidget*>(w.form.GroupBox1)})
            for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Base, QPalette::Text})
                QCOMPARE(group->palette().color(role), QApplication::palette().color(role));
    }
    QVERIFY(light.size() > 20);
    const QPalette before = QApplication::palette();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
    dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    QApplication::setPalette(dark);
    QMap<QString, double> inDark;
    {
        TestWindow w;
        inDark = captionContrasts(w.form);
    }
    QApplication::setPalette(before);
    QCOMPARE(inDark.keys(), light.keys());
    for (auto it = light.cbegin(); it != light.cend(); ++it)
        QVERIFY2(inDark.value(it.key()) >= std::min(4.5, it.value() - 0.01),
                 qPrintable(QStringLiteral("%1: %2:1 in a dark palette, %3:1 in the light one")
                                .arg(it.key()).arg(inDark.value(it.key()), 0, 'f', 1).arg(it.value(), 0, 'f', 1)));
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
