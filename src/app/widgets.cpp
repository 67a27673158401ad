/*
 * Paints a few small controls and adds colour and keyboard behaviour to Qt's own ones. The circle
 * keeps its colours in members, and its setters call update() so that paintEvent draws them. The
 * status bar holds labels and widths in two parallel lists, which layoutPanels turns into
 * geometry. A typing limit lives in a property of the field, and one shared event filter reads it
 * when an event arrives. The focus ring is an event filter too: focus and key events choose its
 * target, then colourBehind and contrastRatio settle its colour.
 */
#include "app/widgets.h"

#include <QApplication>

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace winscreen {

TShape::TShape(QWidget* parent)
    : QWidget(parent) {}

void TShape::setBrushColor(const QColor& c) {
    m_brush = c;
    update();
}

void TShape::setPenColor(const QColor& c) {
    m_pen = c;
    update();
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_pen, 1));
    p.setBrush(m_brush);
    // One pixel less than the shorter side leaves room for the outline. In a 20 by 20 widget d is
    // 19 and the ellipse ends up in the box from 1 to 19, so its 1 px pen covers 0.5 to 19.5 and
    // is not clipped at the edge.
    const int d = qMin(width(), height()) - 1;
    p.drawEllipse(
        QRectF((width() - d) / 2.0, (height() - d) / 2.0, d, d).adjusted(0.5, 0.5, -0.5, -0.5));
}

TGroupBox::TGroupBox(const QString& title, const QColor& background, const QColor& captionColor,
                     const QFont& captionFont, QWidget* parent)
    : QGroupBox(title, parent)
    , m_background(background)
    , m_captionColor(captionColor)
    , m_captionFont(captionFont) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, background);
    // The background is fixed, so the colours drawn on it are too, as a light
    // palette gives them: a dark desktop palette would draw white on the
    // light group (labels, the check boxes' marks and the fields in it).
    pal.setColor(QPalette::WindowText, Qt::black);
    // setColor without a colour group writes the active, inactive and disabled colours alike, so
    // the greyed disabled ones have to be set after these lines.
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    // A disabled control is drawn greyed, as the system's grey text.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, GreyedText);
    setPalette(pal);
    setAutoFillBackground(true);
}

void TGroupBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_background);
    const QFontMetrics fm(m_captionFont);
    const int captionHeight = fm.height();
    // The top edge runs through the middle of the caption: with a caption 16 px high it lies at y
    // = 8. Filling captionRect later wipes the line behind the text, so the frame has to be drawn
    // first.
    const QRect frame = rect().adjusted(0, captionHeight / 2, -1, -1);
    // An etched frame, as group boxes are drawn on Windows.
    p.setPen(m_background.darker(160));
    p.drawRect(frame);
    p.setPen(m_background.lighter(160));
    // The light rectangle starts one pixel further in at the top and left, beside the dark line,
    // but ends on the same right and bottom edges, where it covers the dark line.
    p.drawRect(frame.translated(1, 1).adjusted(0, 0, -1, -1));
    const QString caption = title();
    const int textWidth = fm.horizontalAdvance(caption);
    const QRect captionRect(8, 0, textWidth + 4, captionHeight);
    p.fillRect(captionRect, m_background);
    p.setFont(m_captionFont);
    p.setPen(m_captionColor);
    p.drawText(captionRect, Qt::AlignCenter, caption);
}

TStatusBar::TStatusBar(int panelCount, QWidget* parent)
    : QFrame(parent) {
    // A status bar on the desktop's face colour with its text colour, as the
    // system draws one, not on the window's dark frame: readable under a
    // light palette and a dark one alike.
    QPalette pal = palette();
    const QPalette desktop = QApplication::palette();
    pal.setColor(QPalette::Window, desktop.color(QPalette::Button));
    pal.setColor(QPalette::WindowText, desktop.color(QPalette::ButtonText));
    setPalette(pal);
    setAutoFillBackground(true);
    for (int i = 0; i < panelCount; ++i) {
        auto* label = new QLabel(this);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setIndent(3);
        label->setTextFormat(Qt::PlainText);
        // Let clicks reach the bar.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Both lists grow together, so one index finds a panel and its width. The bar, as parent,
        // owns the labels.
        m_panels << label;
        m_widths << 50;
    }
}

QString TStatusBar::panelText(int index) const {
    return m_panels.at(index)->text();
}

void TStatusBar::setPanelText(int index, const QString& text) {
    m_panels.at(index)->setText(text);
    emit panelTextSet(index, text);
}

int TStatusBar::panelWidth(int index) const {
    return m_widths.at(index);
}

// For the last panel this is only a minimum, since layoutPanels stretches it to the bar's right
// edge.
void TStatusBar::setPanelWidth(int index, int width) {
    m_widths[index] = width;
    layoutPanels();
}

void TStatusBar::mousePressEvent(QMouseEvent* event) {
    // Raised when the left button goes down, not when it is let go.
    if (event->button() == Qt::LeftButton) emit clicked();
    QFrame::mousePressEvent(event);
}

void TStatusBar::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    layoutPanels();
}

void TStatusBar::layoutPanels() {
    // Panels sit side by side from the left; the last one takes what is left.
    int x = 0;
    for (int i = 0; i < m_panels.size(); ++i) {
        const bool last = i == m_panels.size() - 1;
        // With three panels of 50 in a bar 300 wide, the last gets 300 - 100 = 200. In a bar 120
        // wide only 20 would be left, so it keeps its own 50 and runs past the edge.
        const int w = last ? qMax(m_widths[i], width() - x) : m_widths[i];
        m_panels[i]->setGeometry(x, 0, w, height());
        x += w;
    }
}

// Three roles are set because labels draw with WindowText, fields with Text and buttons with
// ButtonText. The disabled colours change as well.
void setTextColour(QWidget* w, const QColor& colour) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Text, colour);
    pal.setColor(QPalette::ButtonText, colour);
    w->setPalette(pal);
}

namespace {

const char* const TypingLimitProperty = "winscreenTypingLimit";

// Holds no state of its own: the limit is read from the watched field's property, so one object
// can serve many fields. Returning true from eventFilter keeps the event from the field.
class TypingLimitFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (!field) return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Paste)) {
                pasteToFit(field);
                return true;
            }
            // Only keys that insert text count; editing and moving keys pass.
            const QString text = key->text();
            // Enter and Backspace carry text too, but it is a control character and so not
            // printable.
            const bool inserts = !text.isEmpty() && text.front().isPrint() &&
                                 !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
            // At a limit of 8 with 8 characters, a letter is refused; with 3 of them selected
            // there is room for 3 and it replaces them.
            return inserts && room(field) < text.size();
        }
        case QEvent::InputMethod: {
            auto* im = static_cast<QInputMethodEvent*>(event);
            // An over-long text makes room negative, and QString::left returns the whole string
            // for a negative count, hence the floor of 0. The shortened event still goes on to the
            // field, so composing continues as usual.
            const qsizetype left = std::max<qsizetype>(room(field), 0);
            if (im->commitString().size() > left)
                im->setCommitString(im->commitString().left(left), im->replacementStart(),
                                    im->replacementLength());
            return false;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QMimeData* data = drop->mimeData();
            // A drop is refused whole rather than cut: 6 characters plus 3 dropped exceed a limit
            // of 8.
            return data && data->hasText() &&
                   field->text().size() + data->text().size() > limit(field);
        }
        case QEvent::ContextMenu: {
            // The standard menu, its paste cut to fit.
            auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            QMenu* menu = field->createStandardContextMenu();
            // popup() returns at once while the menu is still open, so the menu has to delete
            // itself on closing.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            for (QAction* action : menu->actions()) {
                if (action->objectName() == QLatin1String("edit-paste")) {
                    // Without this the field's own paste would run as well and insert the uncut
                    // text.
                    action->disconnect();
                    QPointer<QLineEdit> target(field);
                    connect(action, &QAction::triggered, field, [target] {
                        if (target) pasteToFit(target);
                    });
                }
            }
            menu->popup(menuEvent->globalPos());
            return true;
        }
        default:
            return false;
        }
    }

private:
    static int limit(const QLineEdit* field) { return typingLimit(field); }
    // Characters that may still be typed in place of the selection.
    static qsizetype room(const QLineEdit* field) {
        return limit(field) - (field->text().size() - field->selectedText().size());
    }
    static void pasteToFit(QLineEdit* field) {
        // QLineEdit::insert changes even a read-only field, so this has to be checked here.
        if (field->isReadOnly()) return;
        const QString clip = QGuiApplication::clipboard()->text();
        // insert replaces the selection, which room has already counted as free. At a limit of 8,
        // with 6 characters of which 2 are selected, room is 4 and a clip of 6 is cut to 4, giving
        // 8.
        field->insert(clip.left(std::max<qsizetype>(room(field), 0)));
    }
};

} // namespace

void setTypingLimit(QLineEdit* field, int maxChars) {
    // One filter serves every limited field of the application.
    static QPointer<TypingLimitFilter> filter;
    // The application owns the filter; the QPointer turns null when it is deleted, so a later call
    // makes a new one.
    if (!filter) filter = new TypingLimitFilter(QCoreApplication::instance());
    field->setProperty(TypingLimitProperty, maxChars);
    // Taken off first, so that a limit of 0 or less ends the filtering.
    field->removeEventFilter(filter);
    if (maxChars > 0) field->installEventFilter(filter);
}

int typingLimit(const QLineEdit* field) {
    return field->property(TypingLimitProperty).toInt();
}

void TDropDownBox::showPopup() {
    // Emitted before the list opens, so a directly connected slot can refill it in time.
    emit aboutToShowPopup();
    QComboBox::showPopup();
}

double contrastRatio(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // Adding 0.05 keeps the divisor above zero. Black and white give 1.05 / 0.05 = 21, equal
    // colours 1, and the order of the arguments does not matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor colourBehind(const QWidget* w) {
    if (qobject_cast<const QPushButton*>(w)) return w->palette().color(QPalette::Button);
    // The search starts at the control itself; if nothing up to the window fills its background,
    // the control's own palette decides.
    const QWidget* behind = w;
    while (behind && !behind->autoFillBackground())
        behind = behind->parentWidget();
    return (behind ? behind : w)->palette().color(QPalette::Window);
}

TFocusRing::TFocusRing(QWidget* window)
    : QFocusFrame(window) {
    setObjectName(QStringLiteral("FocusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    // The search runs once, here, so the buttons must already exist and accept focus when the ring
    // is made.
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->focusPolicy() != Qt::NoFocus) b->installEventFilter(this);
}

bool TFocusRing::eventFilter(QObject* watched, QEvent* event) {
    auto* w = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::FocusIn:
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason) showAround(w);
        break;
    case QEvent::KeyPress:
        // A button focused by mouse has no ring yet; the first key pressed on it brings one.
        if (w->hasFocus() && m_target != w) showAround(w);
        break;
    case QEvent::FocusOut:
    case QEvent::Hide:
        if (w == m_target) {
            m_target = nullptr;
            hide();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (w == m_target) follow();
        break;
    default:
        break;
    }
    // The ring only listens; the button still gets the event.
    return false;
}

void TFocusRing::showAround(QWidget* w) {
    m_target = w;
    const QColor behind = colourBehind(w);
    m_colour = Qt::black;
    for (const QColor& c :
         {w->palette().color(QPalette::Highlight), QColor(Qt::black), QColor(Qt::white)}) {
        // On white, a yellow highlight reaches only about 1.07 and black is taken with 21. The
        // ratios of black and white to one background multiply to 21, so one of them is at least
        // 4.5.
        if (contrastRatio(c, behind) >= 3.0) {
            m_colour = c;
            break;
        }
    }
    // geometry() is relative to the parent, so the ring must be a sibling of its target. setParent
    // also hides the ring, hence show() afterwards.
    if (parentWidget() != w->parentWidget()) setParent(w->parentWidget());
    follow();
    show();
    raise();
    update();
}

void TFocusRing::follow() {
    if (m_target) setGeometry(m_target->geometry());
}

void TFocusRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(QRect(r.left(), r.top(), r.width(), Width), m_colour);
    // QRect::bottom() is the last row inside: for a height of 30 it is 29, so the bar fills rows
    // 28 and 29.
    p.fillRect(QRect(r.left(), r.bottom() - Width + 1, r.width(), Width), m_colour);
    p.fillRect(QRect(r.left(), r.top(), Width, r.height()), m_colour);
    p.fillRect(QRect(r.right() - Width + 1, r.top(), Width, r.height()), m_colour);
}

} // namespace winscreen
