#pragma once
// The files installed with the programs, found from the running executable's
// own folder (bin/../share/winscreen), so that an installed tree works
// wherever it was unpacked: /usr, /usr/local, a staging folder, /opt.

#include <QString>

namespace winscreen {

// The installed glyph folder (…/share/winscreen/WinNoPic), or empty when the
// program runs from a tree that has none (a build folder).
QString installedGlyphFolder();

// Whether the running program is an installed one: its folder has
// share/winscreen beside it (…/bin/../share/winscreen).
bool isInstalledTree();

// The user's own glyph folder of an installed program
// ($XDG_DATA_HOME/winscreen/WinNoPic), empty when the program is not installed.
QString userGlyphFolder();

} // namespace winscreen
