#pragma once
// The main window's frame as the window manager draws it: a border and a
// title bar with the caption, no system menu, no minimise, maximise or close
// button, and the window only moved from it (the window's size is its own:
// the keyboard changes it). Qt's window flags say as much to most window
// managers; on X11 the Motif hints Qt writes for a title without buttons give
// no decorations at all, which window managers read as "decorate as usual",
// so they are written here as meant.

class QWidget;

namespace winscreen {

// Says it for window's native window, made if it is not yet; again after
// anything that makes Qt write its own hints (a change of window flags).
void setCaptionOnlyFrame(QWidget* window);
// Undoes a roll-up (a window manager's "shade": the window folded to its
// title bar) as the window undoes a minimise: the window stays whole. Once
// for a window; ends with it.
void keepUnfolded(QWidget* window);

} // namespace winscreen
