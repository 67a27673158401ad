#pragma once
// A button that never takes the keyboard focus and paints no background of its
// own, so its parent's colour shows through. Used for the address stepper
// buttons and the keys of the on-screen keyboard: a click on it leaves the focus
// in the field the operator was typing in.

#include <QAbstractButton>

namespace winscreen {

class TTransparentButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class FrameStyle {
        None,    // caption only
        Regular, // raised frame, drawn sunken while held down
    };

    explicit TTransparentButton(QWidget* parent = nullptr);

    void setFrameStyle(FrameStyle style);
    FrameStyle frameStyle() const { return m_frameStyle; }
    void setBorderWidth(int width);
    int borderWidth() const { return m_borderWidth; }
    void setCaptionColor(const QColor& color);
    QColor captionColor() const { return m_captionColor; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FrameStyle m_frameStyle = FrameStyle::Regular;
    int m_borderWidth = 1;
    QColor m_captionColor = Qt::black;
};

} // namespace winscreen
