/*
 * Draws a caption with an optional bevelled frame and leaves pressing, clicking and the text
 * itself to QAbstractButton. The setters only store a value and schedule a repaint; paintEvent
 * then combines the stored style, width and colour with the button's current pressed and enabled
 * state.
 */
#include "keyboard/transparentbutton.h"

#include <QPainter>

namespace winscreen {

TTransparentButton::TTransparentButton(QWidget* parent)
    : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

void TTransparentButton::setFrameStyle(FrameStyle style) {
    m_frameStyle = style;
    update();
}

void TTransparentButton::setBorderWidth(int width) {
    m_borderWidth = width;
    update();
}

void TTransparentButton::setCaptionColor(const QColor& color) {
    m_captionColor = color;
    update();
}

QSize TTransparentButton::sizeHint() const {
    const QSize caption = fontMetrics().size(Qt::TextSingleLine, text());
    // The border counts whatever the frame style: a width of 1 adds 10 to the caption's width and
    // 6 to its height.
    return caption + QSize(8 + 2 * m_borderWidth, 4 + 2 * m_borderWidth);
}

void TTransparentButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool sunken = isDown();
    QRect r = rect();
    if (m_frameStyle == FrameStyle::Regular && m_borderWidth > 0) {
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        const QColor topLeft = sunken ? dark : light;
        const QColor bottomRight = sunken ? light : dark;
        for (int i = 0; i < m_borderWidth; ++i) {
            const QRect f = r.adjusted(i, i, -i - 1, -i - 1);
            p.setPen(topLeft);
            // The bottom and right lines are drawn after these two, so their colour wins the
            // shared corners.
            p.drawLine(f.topLeft(), f.topRight());
            p.drawLine(f.topLeft(), f.bottomLeft());
            p.setPen(bottomRight);
            p.drawLine(f.bottomLeft(), f.bottomRight());
            p.drawLine(f.topRight(), f.bottomRight());
        }
        r.adjust(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
    }
    // Without a frame this one-pixel shift is the only sign that the button is held down.
    if (sunken) r.translate(1, 1);
    p.setPen(isEnabled() ? m_captionColor
                         : palette().color(QPalette::Disabled, QPalette::WindowText));
    p.setFont(font());
    p.drawText(r, Qt::AlignCenter, text());
}

} // namespace winscreen
