#include "serial/portlist.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>

namespace winscreen {

QStringList availablePortNames() {
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names << info.portName();
    names.removeDuplicates();
    std::sort(names.begin(), names.end(), naturalLess);
    // Running simulated screens: each leaves a link to its port.
    QStringList simulated;
    const QDir folder(simulatorPortFolder());
    for (const QFileInfo& link : folder.entryInfoList(QDir::System | QDir::Files, QDir::Name)) {
        const QString target = link.symLinkTarget();
        if (link.isSymLink() && QFileInfo::exists(target) && !simulated.contains(target))
            simulated << target;
    }
    std::sort(simulated.begin(), simulated.end(), naturalLess);
    return names + simulated;
}

} // namespace winscreen
