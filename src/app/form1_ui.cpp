/*
 * Builds the window's controls at fixed pixel positions: two group boxes side by side, a bottom
 * row, the hidden keyboard panel and the status bar. setupUi sets the shared fonts first, because
 * the small helpers for labels, fields, boxes and buttons read them, and then runs one setup step
 * per area. The steps store each control in a member that later steps and the window's handlers
 * use. The bottom row therefore comes after both groups, and the accessible names come last, once
 * the controls they refer to exist.
 */
#include "app/form1_ui.h"

#include "base/startuptrace.h"

#include "app/faces.h"
#include "app/widgets.h"
#include "link/fields.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <tuple>

namespace winscreen {

namespace {

// Windows system colours the window is drawn in.
const QColor WindowFrameColour(100, 100, 100);
const QColor ActiveCaptionColour(153, 180, 209);
// Black behind both the board-type panel and the keyboard panel.
const QColor DesktopColour(0, 0, 0);
// The left group is made with ActiveCaptionColour and the right one with Teal; both take Navy as
// their second colour.
const QColor Teal(0, 128, 128);
const QColor Navy(0, 0, 128);
const QColor Fuchsia(255, 0, 255);
const QColor Purple(128, 0, 128);
// Matches "1=红", the first item of DesignColourItems, which is current in a newly filled box.
const QColor Red(255, 0, 0);

const QString AddressHint = QStringLiteral("屏的通讯地址，1-254");

// The colour items the window is designed with; the board switch replaces them.
const QStringList DesignColourItems = {QStringLiteral("1=红"),   QStringLiteral("2=绿"),
                                       QStringLiteral("3=红绿"), QStringLiteral("4=蓝"),
                                       QStringLiteral("5=红蓝"), QStringLiteral("6=绿蓝"),
                                       QStringLiteral("7=白")};

} // namespace

// The order matters. Font substitutes are installed before a font is made, the member fonts are
// set before a helper reads them, and setupBottomRow needs RadioButton1 and RadioButton2 from the
// test group and the colour boxes of both groups.
void Ui_Form1::setupUi(QWidget* form) {
    installFontSubstitutes();
    form->setObjectName(QStringLiteral("Form1"));
    form->setWindowTitle(FormCaption);
    // The name a taskbar or a minimised window shows: the caption too.
    form->setWindowIconText(FormCaption);
    // This is the inside size, and every child is placed by absolute coordinates within it.
    // setOuterHeightCentred later changes the height alone: 700 outside less 34 of frame gives 666
    // inside.
    form->setFixedSize(699, 426);
    QPalette pal = form->palette();
    // Children inherit this palette, so a panel that needs another background sets its own, as
    // Panel3 and Panel1 do.
    pal.setColor(QPalette::Window, WindowFrameColour);
    form->setPalette(pal);
    form->setAutoFillBackground(true);
    QFont windowFont(QStringLiteral("楷体_GB2312"));
    // A size in pixels keeps text in step with the pixel geometry when the display's DPI differs;
    // a point size would grow or shrink inside fixed boxes.
    windowFont.setPixelSize(29);
    windowFont.setBold(true);
    windowFont.setItalic(true);
    form->setFont(windowFont);

    // fieldFont is what label(), edit() and combo() use when no font is passed or when they take
    // none, so it must be set before the first of those calls. The other fonts are passed
    // explicitly.
    fieldFont = kaiti(16);
    smallFont = kaiti(13);
    groupFont = kaiti(19, true);
    bottomLabelFont = kaiti(19);
    portFont = msSansSerif(12);
    winscreen::startupStage("ui: caption, fonts substituted");
    setupParameterGroup(form);
    winscreen::startupStage("ui: parameter group");
    setupTestGroup(form);
    winscreen::startupStage("ui: test group");
    setupBottomRow(form);
    winscreen::startupStage("ui: bottom row");
    // Must stay last: it calls through the control pointers without checking them, so a control
    // not yet made would be a null dereference.
    nameForScreenReaders();
}

// The tables copy the pointers at the moment of the call, so a control replaced afterwards would
// have to be named again. A new field or box needs an entry here, and a box also needs one in the
// caption table.
void Ui_Form1::nameForScreenReaders() {
    // A screen reader names a field by its caption on the form, without the
    // range and the colon ("原屏地址(001-255)：" is 原屏地址); a box's current
    // item is its value, not its name.
    const std::pair<QWidget*, const char*> names[] = {
        {Edit11, "原屏地址"},
        {Edit12, "新屏地址"},
        {ComboBox8, "屏长度"},
        {Edit5, "左移速度"},
        {Edit13, "呼叫内容颜色（汉字）"},
        {Edit16, "呼叫内容颜色（字符）"},
        {Edit3, "背景显示颜色（窗口）"},
        {Edit4, "背景显示颜色（内容）"},
        {Edit14, "新窗口号"},
        {ComboBox3, "窗口号颜色"},
        {ComboBox7, "窗口号点阵"},
        {Edit21, "屏地址"},
        {ComboBox5, "窗口号"},
        {ComboBox6, "汉字颜色"},
        {ComboBox2, "字符颜色"},
        {Edit20, "上行上电信息（存储）"},
        {Edit2, "上行临时信息(宣传)"},
        {Edit1, "下行上电信息（存储）"},
        {Edit22, "下行临时信息（呼叫信息）"},
        {ComboBox1, "通讯端口"},
        {ComboBox4, "无线信道(PC)"},
    };
    for (const auto& [widget, name] : names)
        widget->setAccessibleName(QString::fromUtf8(name));
    // On Linux a box's accessible name is its value; its caption reaches the
    // screen reader as the label that names it (no mnemonic: no "&" in them).
    const std::pair<QLabel*, QComboBox*> captions[] = {
        {Label8, ComboBox8},  {Label18, ComboBox3}, {Label5, ComboBox7}, {Label22, ComboBox5},
        {Label20, ComboBox6}, {Label4, ComboBox2},  {Label0, ComboBox1}, {Label2, ComboBox4},
    };
    for (const auto& [caption, box] : captions)
        caption->setBuddy(box);
    // The four "发送测试数据" buttons told apart by what each one sends.
    const std::pair<QWidget*, const char*> sends[] = {
        {Button2, "上行上电信息（存储）"},
        {Button7, "上行临时信息(宣传)"},
        {Button6, "下行上电信息（存储）"},
        {Button1, "下行临时信息（呼叫信息）"},
    };
    // All four buttons carry the same caption, which stays their name; the description adds the
    // difference. Button2, for example, is described as "发送上行上电信息（存储）".
    for (const auto& [button, line] : sends)
        button->setAccessibleDescription(QStringLiteral("发送") + QString::fromUtf8(line));
    // The containers that are not windows, named as groups (see accessible.h).
    Panel3->setAccessibleName(QStringLiteral("单元板类型"));
    Panel1->setAccessibleName(QStringLiteral("屏幕键盘"));
    StatusBar1->setAccessibleName(QStringLiteral("状态栏"));
}

// Makes a label sized to its text and centred on a 24-pixel row whose top is y, the height edit()
// and combo() give their controls. A label 16 high at y = 26 lands at 26 + 4 = 30; one taller than
// 24 moves up instead. A null font means fieldFont.
QLabel* Ui_Form1::label(QWidget* parent, const char* name, const QString& caption, int x, int y,
                        const QFont* font) const {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(font ? *font : fieldFont);
    // Comes after setFont, because the height measured here feeds the centring below and the width
    // positions labels that follow on the same row.
    l->adjustSize();
    l->move(x, y + (24 - l->height()) / 2);
    return l;
}

QLineEdit* Ui_Form1::edit(QWidget* parent, const char* name, const QString& text, int x, int y,
                          int w, int maxLength) const {
    // The font before the text: the text is laid out once, in its own face.
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setFont(fieldFont);
    e->setText(text);
    e->setGeometry(x, y, w, 24);
    // Zero keeps QLineEdit's own limit. The limit is applied after the text, and setMaxLength cuts
    // text that is already too long, so an initial text must fit.
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

// Sets up an editable box 24 high. A caller that needs a subclass constructs it and passes it as
// made; parent is then not used, so the caller must have given the box its parent.
QComboBox* Ui_Form1::combo(QWidget* parent, const char* name, const QStringList& items, int x,
                           int y, int w, const QFont* font, QComboBox* made) const {
    QComboBox* c = made ? made : new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setFont(font ? *font : fieldFont); // before its line edit is made, which takes it
    c->setEditable(true);
    // Return in the edit field would otherwise add the typed text to the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setCompleter(nullptr); // a typed text stays as typed
    // Filling an empty box makes its first item current. With no items nothing is selected and the
    // edit text stays empty.
    c->addItems(items);
    c->setGeometry(x, y, w, 24);
    return c;
}

// The size is given and not measured from the caption, so a longer caption or larger font needs a
// wider w.
QPushButton* Ui_Form1::button(QWidget* parent, const char* name, const QString& caption, int x,
                              int y, int w, int h, const QFont& font) const {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setFont(font);
    b->setGeometry(x, y, w, h);
    return b;
}

// The tool tip appears at the pointer; the status tip is sent as an event that travels up from the
// widget to its parents.
void Ui_Form1::hint(QWidget* w, const QString& text) {
    w->setToolTip(text);
    w->setStatusTip(text);
}

// Coordinates inside the block are relative to GroupBox3, not to the window. The group ends at x =
// 354, five pixels before the test group starts at 359.
void Ui_Form1::setupParameterGroup(QWidget* form) {
    // The parameters of one screen.
    GroupBox3 =
        new TGroupBox(QStringLiteral("窗口屏设置"), ActiveCaptionColour, Navy, groupFont, form);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    GroupBox3->setGeometry(3, 3, 351, 320);
    {
        QWidget* g = GroupBox3;
        const int fx = 166;                           // column of the fields
        // Rows are 29 apart and controls 24 high, which leaves 5 pixels between them. Row 0 starts
        // at 26; row 9 starts at 26 + 261 = 287 and ends at 311, inside the group's height of 320.
        auto row = [](int i) { return 26 + i * 29; }; // ten rows
        Label6 = label(g, "Label6", QStringLiteral("原屏地址(001-255)："), 6, row(0));
        Edit11 = edit(g, "Edit11", QStringLiteral("0"), fx, row(0), 56);
        hint(Edit11, AddressHint);
        Label12 = label(g, "Label12", QStringLiteral("(发送地址)"), fx + 62, row(0), &smallFont);

        Label9 = label(g, "Label9", QStringLiteral("新屏地址(001-254)："), 6, row(1));
        Edit12 = edit(g, "Edit12", QStringLiteral("2"), fx, row(1), 56);
        hint(Edit12, AddressHint);
        // Each tuple holds the address of a member pointer, so assigning through *b sets the
        // member itself. The buttons are 30 high and start 3 above the row, which centres them on
        // the 24-pixel field: 52 + 15 and 55 + 12 are both 67.
        for (auto [b, name, caption, x] :
             {std::tuple{&TransparentButton1, "TransparentButton1", QStringLiteral("+"), fx + 64},
              std::tuple{&TransparentButton2, "TransparentButton2", QStringLiteral("-"),
                         fx + 96}}) {
            *b = new TTransparentButton(g);
            (*b)->setObjectName(QLatin1String(name));
            (*b)->setText(caption);
            QFont f = kaiti(27);
            (*b)->setFont(f);
            (*b)->setCaptionColor(Purple);
            (*b)->setFrameStyle(TTransparentButton::FrameStyle::None);
            (*b)->setGeometry(x, row(1) - 3, 28, 30);
        }

        Label8 = label(g, "Label8", QStringLiteral("屏长度(显示点阵数)："), 6, row(2));
        ComboBox8 = combo(g, "ComboBox8",
                          {QStringLiteral("64"), QStringLiteral("80"), QStringLiteral("128"),
                           QStringLiteral("160"), QStringLiteral("192"), QStringLiteral("256"),
                           QStringLiteral("320")},
                          fx, row(2), 76);
        // Index 2 is "128"; without this line the box would start at "64".
        ComboBox8->setCurrentIndex(2);

        Label25 = label(g, "Label25", QStringLiteral("左移速度(1-15)："), 6, row(3));
        // Two characters are enough for the largest speed, 15.
        Edit5 = edit(g, "Edit5", QStringLiteral("1"), fx, row(3), 36, 2);

        Label16 = label(g, "Label16", QStringLiteral("单元板属性:"), 6, row(4));
        // The check boxes run left to right by their measured widths, so a wider font cannot make
        // them overlap. If the first is 70 wide, the second starts at 100 + 70 + 10 = 180.
        int cx = 100;
        for (auto [box, name, caption, checked] :
             {std::tuple{&CheckBox1, "CheckBox1", QStringLiteral("OE极性"), false},
              std::tuple{&CheckBox2, "CheckBox2", QStringLiteral("数据±"), true},
              std::tuple{&CheckBox3, "CheckBox3", QStringLiteral("锁存"), false}}) {
            *box = new QCheckBox(caption, g);
            (*box)->setObjectName(QLatin1String(name));
            (*box)->setFont(fieldFont);
            (*box)->setChecked(checked);
            (*box)->adjustSize();
            (*box)->move(cx, row(4) + (24 - (*box)->height()) / 2);
            cx += (*box)->width() + 10;
        }

        Label21 = label(g, "Label21", QStringLiteral("呼叫内容颜色(1-7)："), 6, row(5));
        Edit13 = edit(g, "Edit13", QStringLiteral("1"), fx, row(5), 24, 1);
        Label13 = label(g, "Label13", QStringLiteral("+"), fx + 26, row(5), &smallFont);
        Edit16 = edit(g, "Edit16", QStringLiteral("1"), fx + 36, row(5), 24, 1);
        Label11 = label(g, "Label11", QStringLiteral("（汉字"), fx + 62, row(5), &smallFont);
        // QRect::right() is the last pixel inside the label, so adding 1 gives the first free one:
        // a label at 228 that is 40 wide has right() = 267, and the next starts at 268. The three
        // labels thus read as one text and must be made in this order.
        Label27 = label(g, "Label27", QStringLiteral("+"), Label11->geometry().right() + 1, row(5),
                        &smallFont);
        Label26 = label(g, "Label26", QStringLiteral("字符）"), Label27->geometry().right() + 1,
                        row(5), &smallFont);

        Label19 = label(g, "Label19", QStringLiteral("背景显示颜色(0-7)："), 6, row(6));
        Edit3 = edit(g, "Edit3", QStringLiteral("0"), fx, row(6), 24, 1);
        Label23 = label(g, "Label23", QStringLiteral("+"), fx + 26, row(6), &smallFont);
        Edit4 = edit(g, "Edit4", QStringLiteral("0"), fx + 36, row(6), 24, 1);
        Label24 = label(g, "Label24", QStringLiteral("（窗口+内容）"), fx + 62, row(6), &smallFont);

        Label7 = label(g, "Label7", QStringLiteral("新窗口号(①-150)："), 6, row(7));
        Edit14 = edit(g, "Edit14", QStringLiteral("0"), fx, row(7), 56);
        hint(Edit14, QStringLiteral("在首位显示窗口号"));
        // Buttons are 27 high and start one pixel above the row, to sit level with the 24-pixel
        // fields.
        Button10 =
            button(g, "Button10", QStringLiteral("修改参数"), 250, row(7) - 1, 94, 27, smallFont);

        Label18 = label(g, "Label18", QStringLiteral("窗口号颜色:"), 6, row(8));
        ComboBox3 = combo(g, "ComboBox3", DesignColourItems, 104, row(8), 124);

        Label5 = label(g, "Label5", QStringLiteral("窗口号点阵："), 6, row(9));
        ComboBox7 = combo(g, "ComboBox7", GlyphKindItems, 104, row(9), 140);
        // Selects the third glyph kind. GlyphKindItems must keep at least three items, since an
        // index past the end selects nothing.
        ComboBox7->setCurrentIndex(2);
        Button4 = button(g, "Button4", QStringLiteral("发送窗口数据"), 250, row(9) - 1, 94, 27,
                         smallFont);
    }
}

// Coordinates are relative to GroupBox1, whose right edge, 359 + 340 = 699, is the window's width.
void Ui_Form1::setupTestGroup(QWidget* form) {
    // Test texts.
    GroupBox1 = new TGroupBox(QStringLiteral("窗口屏测试"), Teal, Navy, groupFont, form);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(359, 3, 340, 320);
    {
        QWidget* g = GroupBox1;
        auto line = [](int i) { return 24 + i * 29; }; // ten lines
        Label15 = label(g, "Label15", QStringLiteral("屏地址："), 6, line(0));
        Edit21 = edit(g, "Edit21", QStringLiteral("254"), 74, line(0), 46);
        // Three characters may be typed, but the new address that a parameter
        // change puts here ("0254", "1000") stays whole.
        setTypingLimit(Edit21, 3);
        Label22 = label(g, "Label22", QStringLiteral("窗口号"), 124, line(0));
        ComboBox5 = combo(g, "ComboBox5", WindowKindItems, 176, line(0), 156);

        Label20 = label(g, "Label20", QStringLiteral("汉字颜色"), 6, line(1));
        ComboBox6 = combo(g, "ComboBox6", DesignColourItems, 74, line(1), 92);
        Label4 = label(g, "Label4", QStringLiteral("字符颜色"), 172, line(1));
        ComboBox2 = combo(g, "ComboBox2", DesignColourItems, 240, line(1), 92);

        // Made here and not by the table below, because this caption shares its line with the two
        // alignment buttons.
        Label1 = label(g, "Label1", QStringLiteral("上行上电信息（存储）"), 6, line(2));
        RadioButton1 = new QRadioButton(QStringLiteral("靠左"), g);
        RadioButton2 = new QRadioButton(QStringLiteral("居中"), g);
        RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
        RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
        // Each button starts 12 pixels after the measured end of the one before: with a first
        // button 50 wide, the second is at 184 + 50 + 12 = 246.
        int rx = 184;
        for (QRadioButton* r : {RadioButton1, RadioButton2}) {
            r->setFont(msSansSerif(12));
            r->adjustSize();
            r->move(rx, line(2) + (24 - r->height()) / 2);
            rx += r->width() + 12;
        }

        // One test text: its caption, its field and its send button. The double pointers let the
        // loop below fill the members; a null labelName marks a caption that already exists.
        struct TextRow {
            QLabel** label;
            const char* labelName;
            QString caption;
            QLineEdit** field;
            const char* fieldName;
            QString text;
            QPushButton** send;
            const char* sendName;
        };
        // In order from top to bottom. This order pairs each field with its send button and does
        // not follow the numbers in their names.
        const TextRow rows[] = {
            {&Label1,
             nullptr,
             {},
             &Edit20,
             "Edit20",
             QStringLiteral("存储信息一"),
             &Button2,
             "Button2"},
            {&Label10, "Label10", QStringLiteral("上行临时信息(宣传)"), &Edit2, "Edit2",
             QStringLiteral("临时信息一"), &Button7, "Button7"},
            {&Label3, "Label3", QStringLiteral("下行上电信息（存储）"), &Edit1, "Edit1",
             QStringLiteral("存储信息二"), &Button6, "Button6"},
            {&Label14, "Label14", QStringLiteral("下行临时信息（呼叫信息）"), &Edit22, "Edit22",
             QStringLiteral("临时信息二"), &Button1, "Button1"},
        };
        for (int i = 0; i < 4; ++i) {
            const TextRow& r = rows[i];
            const int captionLine = 2 + 2 * i;
            if (r.labelName) *r.label = label(g, r.labelName, r.caption, 6, line(captionLine));
            *r.field = edit(g, r.fieldName, r.text, 6, line(captionLine + 1), 232);
            *r.send = button(g, r.sendName, QStringLiteral("发送测试数据"), 242,
                             line(captionLine + 1) - 1, 92, 27, smallFont);
        }
    }
}

// Most coordinates here are the window's own; only the board-type buttons are relative to Panel3.
// The port row and the channel row are each centred on one height: 330 + 12, 334 + 8 and 328 + 14
// all give 342.
void Ui_Form1::setupBottomRow(QWidget* form) {
    // Port, radio channel, board type, keyboard, exit, status bar.
    Label0 = label(form, "Label0", QStringLiteral("通讯端口："), 5, 330, &bottomLabelFont);
    setTextColour(Label0, Fuchsia);
    Shape1 = new TShape(form);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(104, 334, 16, 16);
    // Constructed here because combo() would make a plain QComboBox; passing it in still gives it
    // the shared setup.
    ComboBox1 = new TDropDownBox(form);
    combo(form, "ComboBox1", {}, 126, 330, 104, &portFont, ComboBox1);
    // Stands only until fillPortList puts in the first port found, or an empty text when there is
    // none.
    ComboBox1->setEditText(QStringLiteral("COM4"));
    OpenCom = button(form, "OpenCom", OpenPortCaption, 234, 328, 112, 28, kaiti(16));

    Label2 = label(form, "Label2", QStringLiteral("无线信道(PC)"), 5, 366, &bottomLabelFont);
    setTextColour(Label2, Fuchsia);
    QStringList channels;
    // Channel n is at index n - 1, from "1-信道" to "9-信道", and the first is current at the start.
    for (int n = 1; n <= 9; ++n)
        channels << QStringLiteral("%1-信道").arg(n);
    ComboBox4 = combo(form, "ComboBox4", channels, 126, 366, 104, &portFont);
    Button13 = button(form, "Button13", QStringLiteral("写无线信道"), 234, 364, 112, 28, kaiti(16));

    Panel3 = new QFrame(form);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel3->setGeometry(350, 328, 152, 68);
    {
        // A changed copy of the panel's palette, which the radio buttons made below inherit: white
        // captions on the black panel.
        QPalette p = Panel3->palette();
        p.setColor(QPalette::Window, DesktopColour);
        p.setColor(QPalette::WindowText, Qt::white);
        // The radio buttons' circles as a light palette draws them, on black.
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Text, Qt::black);
        Panel3->setPalette(p);
        // A plain child frame does not paint its Window colour by itself; without this the form's
        // grey would show behind white captions.
        Panel3->setAutoFillBackground(true);
    }
    RadioButton3 = new QRadioButton(QStringLiteral("双基色单元板"), Panel3);
    RadioButton4 = new QRadioButton(QStringLiteral("全彩单元板"), Panel3);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton4->setObjectName(QStringLiteral("RadioButton4"));
    RadioButton3->setFont(msSansSerif(12));
    RadioButton4->setFont(msSansSerif(12));
    // Relative to Panel3. Neither button is checked here.
    RadioButton3->setGeometry(8, 7, 140, 24);
    RadioButton4->setGeometry(8, 37, 140, 24);

    Button5 = button(form, "Button5", QStringLiteral("屏幕键盘"), 507, 336, 92, 52, kaiti(16));
    Button5->setFocusPolicy(Qt::TabFocus); // a click leaves the focus in the field being typed in
    Button3 = button(form, "Button3", QStringLiteral("退出程序"), 603, 336, 92, 52, kaiti(16));

    // Alignment and board type are two separate choices.
    auto* alignment = new QButtonGroup(form);
    // A button group is exclusive by default, so checking one button clears the other in its group
    // only. The form owns both groups, which is why no pointer to them is kept.
    alignment->addButton(RadioButton1);
    alignment->addButton(RadioButton2);
    auto* board = new QButtonGroup(form);
    board->addButton(RadioButton3);
    board->addButton(RadioButton4);

    Panel1 = new QFrame(form);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    {
        QPalette p = Panel1->palette();
        p.setColor(QPalette::Window, DesktopColour);
        Panel1->setPalette(p);
        Panel1->setAutoFillBackground(true);
    }
    // Lies almost wholly below the 426-pixel window until Button5Click enlarges it to 666 inside;
    // the panel then ends at 420 + 227 = 647.
    Panel1->setGeometry(0, 420, 704, 227);
    // Hidden explicitly, because showing the form would show the panel with it. The keys buildKeys
    // puts inside stay unseen until the panel is shown.
    Panel1->hide();

    // Made after Panel1 and so stacked above it, which matters where they overlap, from y = 420 to
    // the bar's end at 426. Panel 0 carries the port's faults and its lending text.
    StatusBar1 = new TStatusBar(3, form);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFont(kaiti(14));
    StatusBar1->setGeometry(0, 401, 699, 25);

    // The colour boxes show their colour in their own letters; all start red.
    for (QComboBox* c : {ComboBox3, ComboBox6, ComboBox2})
        setTextColour(c, Red);
}

} // namespace winscreen
