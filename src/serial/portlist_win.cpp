#include "serial/portlist.h"

#include <QSerialPortInfo>

namespace winscreen {

// The screens' sites use the first ten COM ports; the list holds those present,
// COM1 first.
QStringList availablePortNames() {
    QStringList present;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        present << info.portName().toUpper();
    QStringList names;
    for (int n = 1; n <= 10; ++n) {
        const QString name = QStringLiteral("COM%1").arg(n);
        if (present.contains(name))
            names << name;
    }
    return names;
}

} // namespace winscreen
