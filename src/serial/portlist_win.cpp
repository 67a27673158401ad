#include "serial/portlist.h"

#include <QSerialPortInfo>

namespace winscreen {

// The screens' sites use the first ten COM ports; the list holds those present,
// COM1 first.
QList<PortEntry> availablePorts() {
    QList<PortEntry> present;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        present.append({info.portName().toUpper(), portDescription(info), 0, {}});
    QList<PortEntry> ports;
    for (int n = 1; n <= 10; ++n) {
        const QString name = QStringLiteral("COM%1").arg(n);
        for (const PortEntry& port : present)
            if (port.name == name) {
                ports.append(port);
                break;
            }
    }
    return ports;
}

} // namespace winscreen
