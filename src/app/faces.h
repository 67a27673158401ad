#pragma once
// The window's type faces. The tool is drawn in a KaiTi face; where "楷体" and
// "楷体_GB2312" are not installed they are mapped to AR PL UKai, and
// "MS Sans Serif" to a common sans face.

#include <QFont>

namespace winscreen {

void installFontSubstitutes();

// "楷体" (KaiTi) bold at the given pixel size.
QFont kaiti(int pixelSize, bool italic = false);
// "MS Sans Serif" bold at the given pixel size (port and channel boxes, radio buttons).
QFont msSansSerif(int pixelSize);

} // namespace winscreen
