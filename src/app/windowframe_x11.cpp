#include "app/windowframe.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace winscreen {

namespace {

// _MOTIF_WM_HINTS as window managers read it: five longs.
struct MotifHints {
    unsigned long flags, functions, decorations;
    long inputMode;
    unsigned long status;
};
constexpr unsigned long HintsFunctions = 1, HintsDecorations = 2;
constexpr unsigned long FunctionMove = 4;
constexpr unsigned long DecorationBorder = 2, DecorationTitle = 8;

} // namespace

void setCaptionOnlyFrame(QWidget* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return; // another platform: the window flags say it
    const auto id = static_cast<Window>(window->winId());
    const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    MotifHints motif{HintsFunctions | HintsDecorations, FunctionMove,
                     DecorationBorder | DecorationTitle, 0, 0};
    XChangeProperty(display, id, hints, hints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&motif), 5);
    XFlush(display);
}

} // namespace winscreen
