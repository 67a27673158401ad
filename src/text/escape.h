#pragma once
// Text from outside (arguments, sheet cells, file and port names) made safe
// for a terminal or a one-line record: control characters become \n, \r, \t
// or \xNN.

#include <QString>

namespace winscreen {

QString escapedControls(const QString& text);

} // namespace winscreen
