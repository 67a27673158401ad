// The strokes as real X key presses through the XTest extension.

#include "keyboard/keyinput.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace winscreen {

namespace {

// The X keysym of a stroke's key: Latin-1 characters are their own keysyms.
KeySym keysymOf(const KeyStroke& s) {
    // Named keys go first because their text is no guide: Return carries "\r", and Backspace, Tab,
    // Escape and Delete carry none.
    switch (s.key) {
    case Qt::Key_Backspace:
        return XK_BackSpace;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return XK_Return;
    case Qt::Key_Tab:
        return XK_Tab;
    case Qt::Key_Escape:
        return XK_Escape;
    case Qt::Key_Delete:
        return XK_Delete;
    case Qt::Key_Space:
        return XK_space;
    default:
        break;
    }
    if (s.text.size() == 1 && s.text.front().unicode() >= 0x20 && s.text.front().unicode() <= 0xFF)
        return static_cast<KeySym>(s.text.front().unicode());
    // A letter held with Ctrl or Alt has an empty text and is found by its key code. A digit or
    // mark held so has no keysym here, which makes sendSystemKeys leave the whole list to its
    // caller.
    if (s.key >= Qt::Key_A && s.key <= Qt::Key_Z)
        return static_cast<KeySym>(XK_a + (s.key - Qt::Key_A));
    return NoSymbol;
}

} // namespace

bool sendSystemKeys(const QList<KeyStroke>& strokes) {
    // Only Qt's xcb platform has an X display to send to.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) return false;
    // Every key is looked up first: all strokes go, or none.
    struct Press {
        KeyCode key;
        bool shift, control, alt;
    };
    QList<Press> presses;
    for (const KeyStroke& s : strokes) {
        const KeySym sym = keysymOf(s);
        // A keycode names a key, not a character: "A" and "a" usually share one, and the Shift in
        // the stroke's modifiers tells them apart. Code 0 means the keyboard has no such key.
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
        if (code == 0) return false;
        presses.append({code, bool(s.modifiers & Qt::ShiftModifier),
                        bool(s.modifiers & Qt::ControlModifier),
                        bool(s.modifiers & Qt::AltModifier)});
    }
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode alt = XKeysymToKeycode(display, XK_Alt_L);
    for (const Press& p : presses) {
        // Modifiers go down before the key and come up after it in reverse order, so none stays
        // held into the next stroke.
        const std::pair<bool, KeyCode> modifiers[] = {
            {p.shift, shift}, {p.control, control}, {p.alt, alt}};
        for (const auto& [held, code] : modifiers)
            if (held && code) XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, p.key, True, CurrentTime);
        XTestFakeKeyEvent(display, p.key, False, CurrentTime);
        for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
            if (it->first && it->second) XTestFakeKeyEvent(display, it->second, False, CurrentTime);
    }
    // Xlib buffers requests; without the flush the presses could wait until something else writes
    // to the display.
    XFlush(display);
    return true;
}

} // namespace winscreen
