#include "app/windowframe.h"

namespace winscreen {

// Elsewhere the window's flags (a title, no system menu, no buttons) are
// what the platform reads.
void setCaptionOnlyFrame(QWidget*) {}
// Only X11 window managers fold a window to its title bar.
void keepUnfolded(QWidget*) {}

} // namespace winscreen
