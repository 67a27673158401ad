#pragma once
// The files installed with the programs, found from the running executable's
// own folder (bin/../share/winscreen), so that an installed tree works
// wherever it was unpacked: /usr, /usr/local, a staging folder, /opt.

#include <QString>

namespace winscreen {

// The installed glyph folder (…/share/winscreen/WinNoPic), or empty when the
// program runs from a tree that has none (a build folder).
QString installedGlyphFolder();

} // namespace winscreen
