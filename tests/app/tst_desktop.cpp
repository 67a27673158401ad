// The window on the operator's desktop: keys as on Windows (Return and Enter
// click the focused button; Escape closes the on-screen keyboard and the
// traffic log), and Ctrl+L named where the operator looks.

#include "app/hallwindow.h"
#include "app/logwindow.h"
#include "app/widgets.h"
#include "desktop/placement.h"
#include "support/files.h"
#include "support/testwindow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QLabel>
#include <QMap>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRawFont>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

using namespace winscreen;
using namespace Qt::StringLiterals;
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
    void rolesForAScreenReader();
    void statusBarReadable_data();
    void statusBarReadable();
    void frameActionsUndone_data();
    void frameActionsUndone();
    void sansControlsUpright();
    void disabledLabelGreyed();
    void darkPaletteKeepsContrast();
    void focusFrameCanBeSeen_data();
    void focusFrameCanBeSeen();
    void secondWindowBesideTheFirst_data();
    void secondWindowBesideTheFirst();
    void registryOfRunningCopies();
    void hallWindowBesideTheMain_data();
    void hallWindowBesideTheMain();
    void chineseDrawnScalable_data();
    void chineseDrawnScalable();
};

namespace {

double luminance(const QColor& c) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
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
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QCheckBox*>(w) &&
            !qobject_cast<QRadioButton*>(w))
            continue;
        if (w->objectName().isEmpty() || !w->isVisibleTo(&form)) continue;
        const QWidget* behind = w;
        while (behind && !behind->autoFillBackground())
            behind = behind->parentWidget();
        const QColor background = behind ? behind->palette().color(QPalette::Window)
                                         : form.palette().color(QPalette::Window);
        out[w->objectName()] = contrast(w->palette().color(w->foregroundRole()), background);
    }
    return out;
}

// A dark desktop palette (as qt6ct or GTK's Adwaita:dark give).
QPalette darkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
    dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
    return dark;
}

// The rows of a test run under the light palette and a dark one.
void paletteRows() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light palette") << false;
    QTest::newRow("dark palette") << true;
}

// The application's palette dark (when asked) until the guard goes.
auto paletteWhile(bool dark) {
    const QPalette before = QApplication::palette();
    if (dark) QApplication::setPalette(darkPalette());
    return qScopeGuard([before] { QApplication::setPalette(before); });
}

bool hasHan(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.script() == QChar::Script_Han; });
}

// The faces that draw text in font, enlarged by scale: each run's family,
// with "(bitmap)" after a face that cannot be drawn at any size.
QStringList facesDrawing(const QString& text, QFont font, double scale) {
    if (font.pixelSize() > 0)
        font.setPixelSize(int(std::lround(font.pixelSize() * scale)));
    else
        font.setPointSizeF(font.pointSizeF() * scale);
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QString family = run.rawFont().familyName();
        faces.append(QFontDatabase::isSmoothlyScalable(family)
                         ? family
                         : family + QStringLiteral(" (bitmap)"));
    }
    return faces;
}

// Every Chinese text the window shows with its font: captions, box items,
// and the texts the message boxes and the log window draw in theirs.
QList<std::pair<QString, QFont>> chineseTexts(TForm1& form) {
    QList<std::pair<QString, QFont>> texts;
    const auto add = [&](const QString& text, const QFont& font) {
        if (hasHan(text)) texts.append({text, font});
    };
    for (const QWidget* w : form.findChildren<QWidget*>()) {
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            add(button->text(), button->font());
        else if (const auto* label = qobject_cast<const QLabel*>(w))
            add(label->text(), label->font());
        else if (const auto* box = qobject_cast<const QComboBox*>(w))
            for (int i = 0; i < box->count(); ++i)
                add(box->itemText(i), box->font());
    }
    // A question box as the window asks it (owned by the window), and one of Qt's own without an
    // owner.
    const QMessageBox owned(QMessageBox::Question, QString(), QString(),
                            QMessageBox::Yes | QMessageBox::No, &form);
    for (const QFont& boxFont : {owned.font(), QApplication::font()}) {
        add(QStringLiteral("是(Y)"), boxFont);
        add(QStringLiteral("您是否要修改窗口屏参数?"), boxFont);
    }
    form.showTrafficLog();
    if (const TLogWindow* log = form.logWindow())
        add(QStringLiteral("参数帧：原地址 1 → 新地址 2"), log->view()->font());
    return texts;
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
    QVERIFY2(w.form.StatusBar1->toolTip().contains(QStringLiteral("Ctrl+L")),
             qPrintable(w.form.StatusBar1->toolTip()));
}

void TestDesktop::namesForAScreenReader() {
    // What a screen reader asks of the window: every field and box by its
    // caption, the port indicator by its state, the log view by its name.
    // A field's name; a box's (whose name on Linux is its value, as every
    // toolkit's there) is told by the label that names it.
    const auto nameOf = [](QWidget* widget) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
        if (!a) return QString();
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
        {"Edit11", QStringLiteral("原屏地址")},
        {"Edit12", QStringLiteral("新屏地址")},
        {"Edit5", QStringLiteral("左移速度")},
        {"Edit14", QStringLiteral("新窗口号")},
        {"Edit21", QStringLiteral("屏地址")},
        {"Edit20", QStringLiteral("上行上电信息（存储）")},
        {"Edit22", QStringLiteral("下行临时信息（呼叫信息）")},
        {"ComboBox8", QStringLiteral("屏长度(显示点阵数)：")},
        {"ComboBox3", QStringLiteral("窗口号颜色:")},
        {"ComboBox7", QStringLiteral("窗口号点阵：")},
        {"ComboBox5", QStringLiteral("窗口号")},
        {"ComboBox6", QStringLiteral("汉字颜色")},
        {"ComboBox2", QStringLiteral("字符颜色")},
        {"ComboBox1", QStringLiteral("通讯端口：")},
        {"ComboBox4", QStringLiteral("无线信道(PC)")},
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
        if (!qobject_cast<QLineEdit*>(widget) && !qobject_cast<QComboBox*>(widget)) continue;
        if (qobject_cast<QComboBox*>(widget->parentWidget())) continue; // a box's own edit part
        ++fields;
        const QString name = nameOf(widget);
        QVERIFY2(!name.isEmpty() && name != QLatin1String("窗口屏设置") &&
                     name != QLatin1String("窗口屏测试"),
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

void TestDesktop::rolesForAScreenReader() {
    TestWindow w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    const auto role = [](QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget)->role();
    };
    const auto name = [](QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    };
    // The windows are windows (a screen reader's "frame").
    QCOMPARE(role(&w.form), QAccessible::Window);
    QCOMPARE(name(&w.form), QStringLiteral("双行窗口屏设置软件"));
    w.form.showTrafficLog();
    QCOMPARE(role(w.form.logWindow()), QAccessible::Window);
    w.form.showHallWindow();
    QCOMPARE(role(w.form.hallWindow()), QAccessible::Window);
    // The panels are named groups inside the window, the status bar a status bar.
    QCOMPARE(role(w.form.Panel3), QAccessible::Grouping);
    QCOMPARE(name(w.form.Panel3), QStringLiteral("单元板类型"));
    QCOMPARE(QAccessible::queryAccessibleInterface(w.form.RadioButton3)->parent()->object(),
             w.form.Panel3);
    QCOMPARE(QAccessible::queryAccessibleInterface(w.form.Panel3)->parent()->object(), &w.form);
    QCOMPARE(role(w.form.Panel1), QAccessible::Grouping);
    QCOMPARE(name(w.form.Panel1), QStringLiteral("屏幕键盘"));
    QCOMPARE(role(w.form.StatusBar1), QAccessible::StatusBar);
    // The focus ring, shown, is drawn for the eye only: nothing in the tree.
    w.form.Button10->setFocus(Qt::TabFocusReason);
    QVERIFY(w.form.focusRing()->isVisible());
    QList<QAccessibleInterface*> open{QAccessible::queryAccessibleInterface(&w.form)};
    while (!open.isEmpty()) {
        QAccessibleInterface* node = open.takeLast();
        QVERIFY2(node->object() != w.form.focusRing(), "the focus ring is in the accessible tree");
        for (int i = 0; i < node->childCount(); ++i)
            open << node->child(i);
    }
    // The four send buttons are told apart.
    QSet<QString> told;
    for (QWidget* send : {w.form.Button2, w.form.Button7, w.form.Button6, w.form.Button1}) {
        QCOMPARE(name(send), QStringLiteral("发送测试数据"));
        told << QAccessible::queryAccessibleInterface(send)->text(QAccessible::Description);
    }
    QVERIFY(told.contains(QStringLiteral("发送上行上电信息（存储）")));
    QCOMPARE(told.size(), 4);
    // The log window's two filters by their labels, not by "All".
    QStringList filters;
    for (QComboBox* box : w.form.logWindow()->findChildren<QComboBox*>())
        for (const auto& [other, relation] :
             QAccessible::queryAccessibleInterface(box)->relations(QAccessible::Label))
            filters << other->text(QAccessible::Name);
    QCOMPARE(filters, (QStringList{TLogWindow::tr("Direction"), TLogWindow::tr("Kind")}));
}

void TestDesktop::statusBarReadable_data() {
    paletteRows();
}

void TestDesktop::statusBarReadable() {
    QFETCH(bool, dark);
    const auto restore = paletteWhile(dark);
    TestWindow w;
    const QWidget* bar = w.form.StatusBar1;
    QVERIFY(bar->autoFillBackground());
    const double ratio = contrast(bar->palette().color(QPalette::WindowText),
                                  bar->palette().color(QPalette::Window));
    QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
    // Its panels draw with the bar's text colour.
    for (const QLabel* panel : bar->findChildren<QLabel*>())
        QCOMPARE(panel->palette().color(panel->foregroundRole()),
                 bar->palette().color(QPalette::WindowText));
    // The log window's fault line is readable on its own background too.
    w.form.showTrafficLog();
    const QLabel* fault = w.form.logWindow()->findChild<QLabel*>(QStringLiteral("LogFileFault"));
    QVERIFY(fault);
    const double faultRatio = contrast(fault->palette().color(QPalette::WindowText),
                                       w.form.logWindow()->palette().color(QPalette::Window));
    QVERIFY2(faultRatio >= 4.5, qPrintable(QString::number(faultRatio)));
}

void TestDesktop::frameActionsUndone_data() {
    QTest::addColumn<Qt::WindowState>("state");
    QTest::newRow("minimised") << Qt::WindowMinimized;
    QTest::newRow("maximised") << Qt::WindowMaximized;
    QTest::newRow("full screen") << Qt::WindowFullScreen;
}

void TestDesktop::frameActionsUndone() {
    // What a window manager may do from a frame that offers none of it is
    // undone: the window stays shown at its own size; a close is refused.
    QFETCH(Qt::WindowState, state);
    TestWindow w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    const QSize size = w.form.size();
    w.form.setWindowState(state);
    QTRY_COMPARE(w.form.windowState(), Qt::WindowNoState);
    QCOMPARE(w.form.size(), size);
    QVERIFY(!w.form.close());
    QVERIFY(w.form.isVisible());
}

void TestDesktop::sansControlsUpright() {
    // The port and channel boxes and the four radio buttons are drawn in the
    // "MS Sans Serif" stand-in, bold and upright, inside the window's bold
    // italic face. Every control's face is printed.
    TestWindow w;
    const QSet<QString> sans{u"ComboBox1"_s,    u"ComboBox4"_s,    u"RadioButton1"_s,
                             u"RadioButton2"_s, u"RadioButton3"_s, u"RadioButton4"_s};
    int found = 0;
    for (QWidget* control : w.form.findChildren<QWidget*>()) {
        if (control->objectName().isEmpty()) continue;
        const QFontInfo face(control->font());
        qInfo("%-14s %-20s %2d px %s%s", qPrintable(control->objectName()),
              qPrintable(face.family()), face.pixelSize(), face.bold() ? "bold" : "regular",
              face.italic() ? " italic" : "");
        if (!sans.contains(control->objectName())) continue;
        ++found;
        QVERIFY2(!face.italic(), qPrintable(control->objectName()));
        QVERIFY2(face.bold(), qPrintable(control->objectName()));
        QVERIFY2(face.pixelSize() == 11 || face.pixelSize() == 12,
                 qPrintable(control->objectName()));
        QVERIFY2(!face.family().contains(QStringLiteral("UKai")), qPrintable(face.family()));
    }
    QCOMPARE(found, sans.size());
}

void TestDesktop::disabledLabelGreyed() {
    // "背景显示颜色(0-7)：" is greyed for a dual-colour board: drawn in
    // another colour than when it is enabled for a full-colour one.
    TestWindow w;
    QLabel* label = w.form.Label19;
    QVERIFY(!label->isEnabled());
    const QImage greyed = label->grab().toImage();
    TestWindow::click(w.form.RadioButton4);
    QVERIFY(label->isEnabled());
    const QImage enabled = label->grab().toImage();
    QCOMPARE(greyed.size(), enabled.size());
    QVERIFY(greyed != enabled);
    QCOMPARE(label->palette().color(QPalette::Disabled, QPalette::WindowText), GreyedText);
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
        for (QWidget* group :
             {static_cast<QWidget*>(w.form.GroupBox3), static_cast<QWidget*>(w.form.GroupBox1)})
            for (const QPalette::ColorRole role :
                 {QPalette::WindowText, QPalette::Base, QPalette::Text})
                QCOMPARE(group->palette().color(role), QApplication::palette().color(role));
    }
    QVERIFY(light.size() > 20);
    const QPalette before = QApplication::palette();
    QApplication::setPalette(darkPalette());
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
                                .arg(it.key())
                                .arg(inDark.value(it.key()), 0, 'f', 1)
                                .arg(it.value(), 0, 'f', 1)));
}

void TestDesktop::focusFrameCanBeSeen_data() {
    paletteRows();
}

void TestDesktop::focusFrameCanBeSeen() {
    // Focus by Tab draws a 2 px ring on the button's edge that stands out 3:1
    // from the button's face; a mouse click draws none until a key is pressed.
    QFETCH(bool, dark);
    const auto restore = paletteWhile(dark);
    TestWindow w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    const TFocusRing* ring = w.form.focusRing();
    QVERIFY(ring);
    for (QWidget* control :
         {static_cast<QWidget*>(w.form.Button10), static_cast<QWidget*>(w.form.CheckBox1),
          static_cast<QWidget*>(w.form.RadioButton2)}) {
        control->setFocus(Qt::TabFocusReason);
        QCOMPARE(ring->target(), control);
        QVERIFY(ring->isVisible());
        const QColor face = colourBehind(control);
        QVERIFY2(contrastRatio(ring->colour(), face) >= 3.0,
                 qPrintable(QStringLiteral("%1: %2 on %3")
                                .arg(control->objectName(), ring->colour().name(), face.name())));
        // On the screen: both rows of the top edge and both columns of the left edge in the ring's
        // colour.
        const QImage shot = w.form.grab().toImage();
        const QRect r(control->mapTo(&w.form, QPoint(0, 0)), control->size());
        for (const QPoint& at :
             {QPoint(r.center().x(), r.top()), QPoint(r.center().x(), r.top() + 1),
              QPoint(r.left(), r.center().y()), QPoint(r.left() + 1, r.center().y()),
              QPoint(r.right(), r.center().y()), QPoint(r.center().x(), r.bottom())})
            QCOMPARE(QColor(shot.pixel(at)).name(), ring->colour().name());
    }
    // A click moves the focus without a ring; a key on the button brings it back.
    QTest::mouseClick(w.form.Button4, Qt::LeftButton, {}, QPoint(2, 2));
    QTRY_VERIFY(w.form.Button4->hasFocus());
    QVERIFY(!ring->isVisible());
    QTest::keyClick(w.form.Button4, Qt::Key_Shift);
    QCOMPARE(ring->target(), w.form.Button4);
    QVERIFY(ring->isVisible());
}

void TestDesktop::secondWindowBesideTheFirst_data() {
    QTest::addColumn<QRect>("work");
    QTest::addColumn<QList<QRect>>("others");
    QTest::addColumn<QPoint>("expected");
    const QSize window(705, 460);
    const QRect wide(0, 0, 1920, 1050);   // a panel of 30 px at the bottom
    const QRect narrow(0, 27, 1280, 873); // a panel of 27 px at the top
    QTest::newRow("alone: centred on the work area") << wide << QList<QRect>{} << QPoint(607, 295);
    QTest::newRow("alone, panel on top") << narrow << QList<QRect>{} << QPoint(287, 233);
    QTest::newRow("second on a wide screen: at the right edge")
        << wide << QList<QRect>{QRect(QPoint(607, 295), window)} << QPoint(1215, 295);
    QTest::newRow("third: at the left edge")
        << wide << QList<QRect>{QRect(QPoint(607, 295), window), QRect(QPoint(1215, 295), window)}
        << QPoint(0, 295);
    // Too narrow for two side by side: down and right, as far as the work area lets it.
    QTest::newRow("second on a narrow screen")
        << narrow << QList<QRect>{QRect(QPoint(287, 233), window)} << QPoint(543, 440);
    QTest::newRow("the first moved out of the way: centred")
        << wide << QList<QRect>{QRect(0, 0, 500, 250)} << QPoint(607, 295);
}

void TestDesktop::secondWindowBesideTheFirst() {
    QFETCH(QRect, work);
    QFETCH(QList<QRect>, others);
    QFETCH(QPoint, expected);
    const QSize window(705, 460);
    const QPoint at = placeAmong(work, window, others);
    QCOMPARE(at, expected);
    QVERIFY(work.contains(QRect(at, window)));
    for (const QRect& other : others)
        QVERIFY(other.topLeft() != at);
}

void TestDesktop::registryOfRunningCopies() {
    // Another copy's window, told through the registry, moves this copy's
    // window beside it; the record of a copy that has ended is dropped.
    QTemporaryDir folder;
    QProcess other; // a running process standing for the other copy
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(other.waitForStarted());
    const auto stop = qScopeGuard([&] {
        other.kill();
        other.waitForFinished();
    });
    TestWindow w;
    const QRect work(0, 0, 1920, 1050);
    const QPoint alone = placeAmong(work, w.form.frameGeometry().size(), {});
    const QString otherFile = folder.filePath(QStringLiteral("window-%1").arg(other.processId()));
    QVERIFY(writeFile(otherFile, QStringLiteral("%1 %2 %3 %4\n")
                                     .arg(alone.x())
                                     .arg(alone.y())
                                     .arg(w.form.frameGeometry().width())
                                     .arg(w.form.frameGeometry().height())
                                     .toLatin1()));
    const QString endedFile = folder.filePath(QStringLiteral("window-999999999"));
    QVERIFY(writeFile(endedFile, "0 0 100 100\n"));
    {
        WindowRegistry registry(folder.path());
        QCOMPARE(registry.others().size(), 1);
        QVERIFY(!QFile::exists(endedFile));
        w.form.move(alone);
        new WindowTracker(&w.form, registry, work);
        QVERIFY(w.form.pos() != alone);
        // Placed with room for the frame a window manager will draw, and
        // left there when the form is framed (not centred over the other).
        QCOMPARE(w.form.pos(), placeAmong(work, framedSizeOf(&w.form), registry.others()));
        QVERIFY(w.form.property(PlacedAmongOthers).toBool());
        // Shown, it tells the next copy where it is.
        w.form.show();
        const QString own =
            folder.filePath(QStringLiteral("window-%1").arg(QCoreApplication::applicationPid()));
        QTRY_VERIFY(QFile::exists(own));
        QVERIFY(readFile(own).startsWith(QStringLiteral("%1 %2 ")
                                             .arg(w.form.frameGeometry().x())
                                             .arg(w.form.frameGeometry().y())
                                             .toLatin1()));
        w.form.hide();
    }
    // Its record goes with it.
    QVERIFY(!QFile::exists(
        folder.filePath(QStringLiteral("window-%1").arg(QCoreApplication::applicationPid()))));
}

void TestDesktop::hallWindowBesideTheMain_data() {
    QTest::addColumn<QRect>("work");
    QTest::addColumn<bool>("roomBeside"); // the main window stays wholly in sight
    QTest::addColumn<bool>("roomAtAll");  // its port row and status bar do
    // The work areas of laptop screens (panels taken off), in the units the
    // windows are placed in: 2x on 2560 x 1600 is 1280 x 800.
    QTest::newRow("1920x1080 at 1x") << QRect(0, 0, 1920, 1040) << true << true;
    QTest::newRow("1920x1200 at 1x") << QRect(0, 27, 1920, 1173) << true << true;
    QTest::newRow("2560x1600 at 2x") << QRect(0, 0, 1280, 770) << false << true;
    QTest::newRow("1366x768 at 1x") << QRect(0, 0, 1366, 728) << false << true;
    QTest::newRow("2560x1600 at 1.5x") << QRect(0, 0, 1707, 1040) << false << true;
    // No room anywhere: over the main window, yet wholly on the display (it
    // once kept its preferred 980 x 600, wider than 900).
    QTest::newRow("1800x1400 at 2x") << QRect(0, 0, 900, 700) << false << false;
}

void TestDesktop::hallWindowBesideTheMain() {
    QFETCH(QRect, work);
    QFETCH(bool, roomBeside);
    QFETCH(bool, roomAtAll);
    // The main window centred, as it opens; its port row and status bar are
    // its bottom 100 pixels.
    const QSize mainSize(699, 426 + 34);
    const QRect main(work.center() - QPoint(mainSize.width() / 2, mainSize.height() / 2), mainSize);
    const QRect keepClear(main.left(), main.bottom() - 99, main.width(), 100);
    const QSize preferred(980 + 2, 600 + 34), minimum = THallWindow::MinimumSize + QSize(2, 34);
    const QRect hall = placeBeside(work, preferred, minimum, main, keepClear);
    QVERIFY2(work.contains(hall), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                 .arg(hall.x())
                                                 .arg(hall.y())
                                                 .arg(hall.width())
                                                 .arg(hall.height())));
    QVERIFY(hall.width() >= minimum.width() && hall.height() >= minimum.height());
    if (roomAtAll) QVERIFY(!hall.intersects(keepClear));
    if (roomBeside) QVERIFY(!hall.intersects(main));
}

void TestDesktop::chineseDrawnScalable_data() {
    QTest::addColumn<double>("scale");
    QTest::newRow("1x") << 1.0;
    QTest::newRow("1.5x") << 1.5;
    QTest::newRow("2x") << 2.0;
}

void TestDesktop::chineseDrawnScalable() {
    // The Chinese in the sans texts ("双基色单元板", "靠左", the channel box,
    // the message boxes, the log window) comes from a face drawn at every
    // size, never from the 9-12 pt strikes of a bitmap face.
    QFETCH(double, scale);
    TestWindow w;
    const auto texts = chineseTexts(w.form);
    QVERIFY(texts.size() > 20);
    QStringList bitmap;
    for (const auto& [text, font] : texts) {
        const QStringList faces = facesDrawing(text, font, scale);
        if (std::any_of(faces.begin(), faces.end(),
                        [](const QString& f) { return f.endsWith(QStringLiteral("(bitmap)")); }))
            bitmap.append(text + QStringLiteral(": ") + faces.join(QStringLiteral(", ")));
    }
    QVERIFY2(bitmap.isEmpty(), qPrintable(bitmap.join(u'\n')));
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
