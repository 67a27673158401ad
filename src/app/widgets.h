#pragma once
// Small controls of the window that Qt has no exact match for.

#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>

class QLabel;
class QLineEdit;

namespace winscreen {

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
