#pragma once
// What a screen reader is told the window's own widgets are. Qt alone gives
// a top-level plain widget as a filler and a bare frame as a frame, so a
// screen reader found three "frames" inside the main window and no window:
// here the program's windows are windows, the panels that hold controls are
// named groups, and the status bar is a status bar.

namespace winscreen {

// Installs the roles for the whole program; once, after the application object.
void installAccessibleRoles();

} // namespace winscreen
