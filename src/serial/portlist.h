#pragma once
// The serial ports offered in the port field.

#include <QStringList>

namespace winscreen {

// Names of the serial ports present, in the order the port field lists them.
// Linux: the ports the system reports (ttyS0, ttyUSB0, ttyACM0 ...) in natural
// ascending order, then the ports of running simulated screens. Windows: those
// present among COM1 to COM10, ascending.
QStringList availablePortNames();

// Where a running simulated screen leaves a link to its port, so that the port
// list offers it: "winscreen" in the user's runtime folder ($XDG_RUNTIME_DIR).
QString simulatorPortFolder();

// Natural order: runs of digits compare by value, so ttyS2 < ttyS10.
bool naturalLess(const QString& a, const QString& b);

} // namespace winscreen
