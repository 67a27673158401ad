/*
 * Talks to the X11 window manager about a window's frame, over the display connection Qt already
 * holds. setCaptionOnlyFrame writes one property and is done. keepUnfolded leaves a native event
 * filter behind, which waits for state changes, reads the state back and asks for the fold to be
 * removed. Where Qt offers no X11 display, both return without doing anything.
 */
#include "app/windowframe.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace winscreen {

namespace {

// _MOTIF_WM_HINTS as window managers read it: five longs.
struct MotifHints {
    // Xlib takes and returns 32-bit format properties as arrays of long, even where a long has 64
    // bits, so fixed 32-bit fields would be misread.
    unsigned long flags, functions, decorations;
    long inputMode;
    unsigned long status;
};
// Bits of flags that say which of the other fields count; both together give 3.
constexpr unsigned long HintsFunctions = 1, HintsDecorations = 2;
constexpr unsigned long FunctionMove = 4;
constexpr unsigned long DecorationBorder = 2, DecorationTitle = 8;

// Watches the window's _NET_WM_STATE (Qt's connection reads its property
// changes); a state that says it is shaded is taken back, as a pager or a
// taskbar asks a window manager to, with a message to the root window.
class UnfoldWatch : public QAbstractNativeEventFilter {
public:
    UnfoldWatch(QWidget* window, Display* display)
        : m_window(window)
        , m_display(display)
        , m_id(static_cast<Window>(window->winId()))
        , m_state(XInternAtom(display, "_NET_WM_STATE", False))
        , m_shaded(XInternAtom(display, "_NET_WM_STATE_SHADED", False)) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !m_window) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks events sent by another client, so it is masked off before
        // comparing.
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
        const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (changed->window != m_id || changed->atom != m_state) return false;
        // Looked at once Qt has handled the change too.
        QTimer::singleShot(0, m_window, [this] { unfoldIfShaded(); });
        // The event is never consumed, since Qt has to see the change as well.
        return false;
    }

private:
    void unfoldIfShaded() {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Reads up to 64 atoms from the start. A window without the property still gives Success,
        // with a count of 0, and so counts as not shaded.
        if (XGetWindowProperty(m_display, m_id, m_state, 0, 64, False, XA_ATOM, &type, &format,
                               &count, &after, &data) != Success)
            return;
        bool shaded = false;
        if (data && format == 32)
            for (unsigned long i = 0; i < count; ++i)
                shaded = shaded || reinterpret_cast<const Atom*>(data)[i] == m_shaded;
        if (data) XFree(data);
        if (!shaded) return;
        // Zeroed, so l[2], a second state to change, stays empty.
        XEvent unshade{};
        unshade.xclient.type = ClientMessage;
        unshade.xclient.window = m_id;
        unshade.xclient.message_type = m_state;
        unshade.xclient.format = 32;
        unshade.xclient.data.l[0] = 0; // _NET_WM_STATE_REMOVE
        unshade.xclient.data.l[1] = static_cast<long>(m_shaded);
        unshade.xclient.data.l[3] = 1; // asked by an application
        XSendEvent(m_display, DefaultRootWindow(m_display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &unshade);
        // XSendEvent only queues the request; without the flush it could wait in Xlib's buffer.
        // The removal changes the property again, and the next look finds no shade and stops
        // there.
        XFlush(m_display);
    }

    QPointer<QWidget> m_window;
    Display* m_display;
    Window m_id;
    Atom m_state, m_shaded;
};

} // namespace

void keepUnfolded(QWidget* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display || window->property("winscreenUnfoldWatch").toBool()) return;
    // Marks the window, so that a second call does not add another watch.
    window->setProperty("winscreenUnfoldWatch", true);
    auto* watch = new UnfoldWatch(window, display);
    qGuiApp->installNativeEventFilter(watch);
    // The watch is no QObject and has no parent, so the window's end has to remove and delete it.
    // A look still pending is dropped too, as its timer has the window as context.
    QObject::connect(window, &QObject::destroyed, qGuiApp, [watch] {
        qGuiApp->removeNativeEventFilter(watch);
        delete watch;
    });
}

void setCaptionOnlyFrame(QWidget* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return; // another platform: the window flags say it
    const auto id = static_cast<Window>(window->winId());
    const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    MotifHints motif{HintsFunctions | HintsDecorations, FunctionMove,
                     DecorationBorder | DecorationTitle, 0, 0};
    // The property's type is the same atom as its name, and 5 counts the longs of MotifHints, not
    // bytes. Replacing overwrites the hints Qt wrote.
    XChangeProperty(display, id, hints, hints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&motif), 5);
    XFlush(display);
}

} // namespace winscreen
