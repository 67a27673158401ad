#include "serial/portlist.h"

#include <QSerialPortInfo>

#include <algorithm>

namespace winscreen {

QStringList availablePortNames() {
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names << info.portName();
    names.removeDuplicates();
    std::sort(names.begin(), names.end(), naturalLess);
    return names;
}

} // namespace winscreen
