#include "serial/portlist.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>

namespace winscreen {

QList<PortEntry> availablePorts() {
    QList<PortEntry> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const bool seen = std::any_of(ports.cbegin(), ports.cend(), [&](const PortEntry& p) {
            return p.name == info.portName();
        });
        if (!seen) ports.append({info.portName(), portDescription(info), 0, {}});
    }
    const auto byName = [](const PortEntry& a, const PortEntry& b) {
        return naturalLess(a.name, b.name);
    };
    std::sort(ports.begin(), ports.end(), byName);
    // Running simulated screens: each leaves a link "sim-<process id>-<its
    // addresses>" ("sim-<process id>" from an older one) to its port. A link
    // whose process has ended is left over and not offered.
    static const QRegularExpression linkName(
        QStringLiteral("^sim-([0-9]{1,10})(?:-([0-9]{1,3}(?:,[0-9]{1,3})*))?$"));
    QList<PortEntry> simulated;
    const QDir folder(simulatorPortFolder());
    for (const QFileInfo& link : folder.entryInfoList(QDir::System | QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch named = linkName.match(link.fileName());
        if (!named.hasMatch()) continue;
        const QString target = link.symLinkTarget();
        const QString pid = named.captured(1);
        const bool running = QFileInfo::exists(QStringLiteral("/proc/") + pid) ||
                             !QFileInfo::exists(QStringLiteral("/proc/self")); // no /proc to ask
        const bool seen = std::any_of(simulated.cbegin(), simulated.cend(),
                                      [&](const PortEntry& p) { return p.name == target; });
        if (link.isSymLink() && running && QFileInfo::exists(target) && !seen)
            simulated.append({target, {}, pid.toLongLong(), named.captured(2)});
    }
    std::sort(simulated.begin(), simulated.end(), byName);
    return ports + simulated;
}

} // namespace winscreen
