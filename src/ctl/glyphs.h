#pragma once
// winscreenctl glyphs: the glyph files of the upload for a range of window
// numbers and kinds, and a contact sheet to check them by eye.

#include <QStringList>

namespace winscreen::ctl {

// Exit status: 0 done, 1 a file could not be written, 2 bad options.
int runGlyphs(const QStringList& arguments);

} // namespace winscreen::ctl
