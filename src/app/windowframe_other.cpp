#include "app/windowframe.h"

namespace winscreen {

// Elsewhere the window's flags (a title, no system menu, no buttons) are
// what the platform reads.
void setCaptionOnlyFrame(QWidget*) {}

} // namespace winscreen
