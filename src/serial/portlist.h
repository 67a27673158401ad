#pragma once
// The serial ports offered in the port field.

#include <QList>
#include <QStringList>

class QSerialPortInfo;

namespace winscreen {

struct PortEntry {
    QString name; // as the port field shows it: "ttyUSB0", "COM3", a path
    QString
        description; // the adapter's own words ("CP2102 USB to UART Bridge Controller"), or empty
    // A running simulated screen's port: the simulator's process (0: not a
    // simulator) and the addresses it answers ("1,2,3"; empty when its link
    // does not say).
    qint64 simulatorProcess = 0;
    QString simulatedAddresses;
};

// The name of the link a simulated screen of process pid answering addresses
// leaves in simulatorPortFolder(): "sim-<pid>-<addresses>", e.g. "sim-4242-1,2,3".
QString simulatorLinkName(qint64 pid, const QList<int>& addresses);

// The serial ports present, in the order the port field lists them.
// Linux: the ports the system reports (ttyS0, ttyUSB0, ttyACM0 ...) in natural
// ascending order, then the ports of running simulated screens. Windows: those
// present among COM1 to COM10, ascending.
QList<PortEntry> availablePorts();
// Their names alone.
QStringList availablePortNames();

// What the system says of a port: its product and maker, as far as known.
QString portDescription(const QSerialPortInfo& info);
QString portDescription(const QString& product, const QString& maker);

#ifdef Q_OS_LINUX
// Where the system's port list is read: sysfs, udev's database and the device
// nodes (another tree in tests).
struct SystemFolders {
    QString sys = QStringLiteral("/sys");
    QString udevData = QStringLiteral("/run/udev/data");
    QString dev = QStringLiteral("/dev");
};
// The serial ports the system has, unsorted, the simulated ones left out.
QList<PortEntry> systemPorts(const SystemFolders& folders);
#endif

// Where a running simulated screen leaves a link to its port, so that the port
// list offers it: "winscreen" in the user's runtime folder ($XDG_RUNTIME_DIR).
QString simulatorPortFolder();

// Natural order: runs of digits compare by value, so ttyS2 < ttyS10.
bool naturalLess(const QString& a, const QString& b);

} // namespace winscreen
