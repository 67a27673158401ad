#pragma once
// The serial ports offered in the port field.

#include <QList>
#include <QStringList>

#include <future>

class QSerialPortInfo;

namespace winscreen {

struct PortEntry {
    QString name;        // as the port field shows it: "ttyUSB0", "COM3", a path
    QString description; // the adapter's own words ("CP2102 USB to UART Bridge Controller"), or empty
};

// The serial ports present, in the order the port field lists them.
// Linux: the ports the system reports (ttyS0, ttyUSB0, ttyACM0 ...) in natural
// ascending order, then the ports of running simulated screens. Windows: those
// present among COM1 to COM10, ascending.
QList<PortEntry> availablePorts();
// Their names alone.
QStringList availablePortNames();
// availablePorts() read on a thread of its own (walking the system's device
// list takes as long as building half the window); an invalid future when no
// thread could be started.
std::future<QList<PortEntry>> availablePortsAside();

// What the system says of a port: its product and maker, as far as known.
QString portDescription(const QSerialPortInfo& info);

// Where a running simulated screen leaves a link to its port, so that the port
// list offers it: "winscreen" in the user's runtime folder ($XDG_RUNTIME_DIR).
QString simulatorPortFolder();

// Natural order: runs of digits compare by value, so ttyS2 < ttyS10.
bool naturalLess(const QString& a, const QString& b);

} // namespace winscreen
