#pragma once
// The controls of the window, apart from what they do: made and laid out by
// setupUi, as a designer-made form would be, named as the window's handlers
// and tests know them. TForm1 inherits it, so every name stays a member.

#include "app/widgets.h"
#include "keyboard/transparentbutton.h"

#include <QFont>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace winscreen {

// The window's caption, and the captions that record the port's state.
inline const QString FormCaption = QStringLiteral("双行窗口屏设置软件");
inline const QString OpenPortCaption = QStringLiteral("打开通讯口");
inline const QString ClosePortCaption = QStringLiteral("关闭通讯口");

struct Ui_Form1 {
    void setupUi(QWidget* form);

    // Left group "窗口屏设置": the parameters of one screen.
    TGroupBox* GroupBox3;
    QLabel *Label6, *Label12, *Label9, *Label8, *Label25, *Label16, *Label21, *Label11, *Label13,
        *Label27, *Label26, *Label19, *Label23, *Label24, *Label7, *Label18, *Label5;
    QLineEdit* Edit11;                            // present screen address (frames are sent to it)
    QLineEdit* Edit12;                            // new screen address
    TTransparentButton* TransparentButton1;       // "+"
    TTransparentButton* TransparentButton2;       // "-"
    QComboBox* ComboBox8;                         // screen length in dots
    QLineEdit* Edit5;                             // scroll speed
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3; // OE polarity, data polarity, latch
    QLineEdit* Edit13;                            // call-content colour, Chinese characters
    QLineEdit* Edit16;                            // call-content colour, other characters
    QLineEdit* Edit3;                             // background colour, window-number area
    QLineEdit* Edit4;                             // background colour, content area
    QLineEdit* Edit14;                            // new window number
    QComboBox* ComboBox3;                         // window-number colour
    QComboBox* ComboBox7;                         // window-number glyph size
    QPushButton* Button10;                        // "修改参数"
    QPushButton* Button4;                         // "发送窗口数据"

    // Right group "窗口屏测试": test texts.
    TGroupBox* GroupBox1;
    QLabel *Label15, *Label22, *Label20, *Label4, *Label1, *Label10, *Label3, *Label14;
    QLineEdit* Edit21;                         // address of the test sends
    QComboBox* ComboBox5;                      // window-number kind shown at the head of a line
    QComboBox* ComboBox6;                      // colour of Chinese characters
    QComboBox* ComboBox2;                      // colour of other characters
    QRadioButton *RadioButton1, *RadioButton2; // left, centred
    QLineEdit* Edit20;                         // upper line, stored text
    QLineEdit* Edit2;                          // upper line, temporary text
    QLineEdit* Edit1;                          // lower line, stored text
    QLineEdit* Edit22; // lower line, call template ("@X" is the call number)
    QPushButton *Button2, *Button7, *Button6, *Button1; // "发送测试数据"

    // Bottom row.
    QLabel *Label0, *Label2;
    TShape* Shape1;          // port indicator: red closed, lime open
    TDropDownBox* ComboBox1; // port name (the list is read again when it opens)
    QPushButton* OpenCom;    // open / close the port
    QComboBox* ComboBox4;    // radio channel
    QPushButton* Button13;   // "写无线信道"
    QFrame* Panel3;
    QRadioButton *RadioButton3, *RadioButton4; // dual-colour, full-colour board
    QPushButton* Button5;                      // "屏幕键盘"
    QPushButton* Button3;                      // "退出程序"
    QFrame* Panel1;                            // the on-screen keyboard
    TStatusBar* StatusBar1;

private:
    void setupParameterGroup(QWidget* form);
    void setupTestGroup(QWidget* form);
    void setupBottomRow(QWidget* form);
    void nameForScreenReaders();
    // One control placed and named; a field's row is 24 pixels high.
    QLabel* label(QWidget* parent, const char* name, const QString& caption, int x, int y,
                  const QFont* font = nullptr) const;
    QLineEdit* edit(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
                    int maxLength = 0) const;
    QComboBox* combo(QWidget* parent, const char* name, const QStringList& items, int x, int y,
                     int w, const QFont* font = nullptr, QComboBox* made = nullptr) const;
    QPushButton* button(QWidget* parent, const char* name, const QString& caption, int x, int y,
                        int w, int h, const QFont& font) const;
    static void hint(QWidget* w, const QString& text);

    QFont fieldFont, smallFont, groupFont, bottomLabelFont, portFont;
};

} // namespace winscreen
