#pragma once
// Small controls of the window that Qt has no exact match for.

#include <QColor>
#include <QComboBox>
#include <QFocusFrame>
#include <QFrame>
#include <QGroupBox>

class QLabel;
class QLineEdit;

namespace winscreen {

// The text colour of a disabled control on the window's fixed colours, as
// the system's grey text.
inline const QColor GreyedText{0x80, 0x80, 0x80};

// The port indicator: a circle with its own fill and outline colour.
class TShape : public QWidget {
    Q_OBJECT
public:
    explicit TShape(QWidget* parent = nullptr);
    void setBrushColor(const QColor& c);
    void setPenColor(const QColor& c);
    QColor brushColor() const { return m_brush; }
    QColor penColor() const { return m_pen; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_brush = Qt::white;
    QColor m_pen = Qt::black;
};

// A group box with its own background and caption colour, drawn by itself so
// that the caption's colour does not spill into the controls inside it.
class TGroupBox : public QGroupBox {
    Q_OBJECT
public:
    TGroupBox(const QString& title, const QColor& background, const QColor& captionColor,
              const QFont& captionFont, QWidget* parent);
    QColor captionColor() const { return m_captionColor; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_background;
    QColor m_captionColor;
    QFont m_captionFont;
};

// A status bar of panels side by side; a click anywhere on it raises clicked.
class TStatusBar : public QFrame {
    Q_OBJECT
public:
    TStatusBar(int panelCount, QWidget* parent);
    int panelCount() const { return static_cast<int>(m_panels.size()); }
    QString panelText(int index) const;
    void setPanelText(int index, const QString& text);
    int panelWidth(int index) const;
    void setPanelWidth(int index, int width);
    QLabel* panel(int index) const { return m_panels.at(index); }

signals:
    void clicked();
    // Every text put into a panel, also one equal to what it showed.
    void panelTextSet(int index, const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutPanels();
    QList<QLabel*> m_panels;
    QList<int> m_widths;
};

// The WCAG contrast ratio of two colours (1 to 21).
double contrastRatio(const QColor& a, const QColor& b);
// What is drawn behind a control: its own face colour for a push button, else
// the window colour of the nearest control that fills its background.
QColor colourBehind(const QWidget* w);

// A focus frame that can be seen: a 2 px ring on the edge of the focused
// button, check box or radio button of a window, in the first of the
// palette's highlight, black and white that stands out 3:1 from what is
// drawn behind the control. As Windows shows its keyboard cues, it appears
// when focus comes by keyboard (Tab, a shortcut) or a key is pressed on the
// control, not after a mouse click. A QFocusFrame, so that screen readers,
// which hear the focus itself, do not meet the ring as a nameless control.
class TFocusRing : public QFocusFrame {
    Q_OBJECT
public:
    static constexpr int Width = 2;
    // Watches every button, check box and radio button in window.
    explicit TFocusRing(QWidget* window);
    // The control the ring is drawn around; null while none.
    QWidget* target() const { return m_target; }
    QColor colour() const { return m_colour; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void showAround(QWidget* w);
    void follow();
    QWidget* m_target = nullptr;
    QColor m_colour;
};

// Shows a control's text (a label's, a field's, a button's) in a colour.
void setTextColour(QWidget* w, const QColor& colour);

// Limits what the operator can type into a field to maxChars characters, as a
// Windows edit field's length limit does: keys, pasted text, input-method
// commits and drops that would make the text longer are refused or cut to fit.
// Text that the program sets is never cut (unlike QLineEdit::setMaxLength),
// and an over-long text can still be shortened by deleting.
void setTypingLimit(QLineEdit* field, int maxChars);
// The field's typing limit; 0 when it has none.
int typingLimit(const QLineEdit* field);

// An editable combo box that announces when its list is about to open, so that
// the list can be read again first (the port list follows plugged adapters).
class TDropDownBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;

signals:
    void aboutToShowPopup();
};

} // namespace winscreen
