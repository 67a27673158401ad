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
    // Running simulated screens: each leaves a link "sim-<process id>" to its
    // port. A link whose process has ended is left over and not offered.
    QStringList simulated;
    const QDir folder(simulatorPortFolder());
    for (const QFileInfo& link : folder.entryInfoList(QDir::System | QDir::Files, QDir::Name)) {
        const QString target = link.symLinkTarget();
        const QString pid = link.fileName().section(u'-', -1);
        const bool running = QFileInfo::exists(QStringLiteral("/proc/") + pid) ||
                             !QFileInfo::exists(QStringLiteral("/proc/self")); // no /proc to ask
        if (link.isSymLink() && running && QFileInfo::exists(target) && !simulated.contains(target))
            simulated << target;
    }
    std::sort(simulated.begin(), simulated.end(), naturalLess);
    return names + simulated;
}

} // namespace winscreen
