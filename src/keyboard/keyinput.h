#pragma once
// How the on-screen keyboard's strokes reach the focused control. Where the
// window system allows it (X11 with the XTest extension) they go through the
// X server as real key presses, so an input method (Fcitx, IBus) sees them:
// "中文" switches it and pinyin typed on the panel becomes Chinese. Elsewhere
// (offscreen, Wayland) they are posted to the focused widget as Qt key events.

#include "keyboard/sendkeys.h"

namespace winscreen {

// Sends the strokes as real key presses of the window system; false (nothing
// sent) where that is not possible here.
bool sendSystemKeys(const QList<KeyStroke>& strokes);

} // namespace winscreen
