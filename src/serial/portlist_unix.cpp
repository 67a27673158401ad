#include "serial/portlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSerialPortInfo>

#include <algorithm>
#include <optional>
#include <utility>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace winscreen {

namespace {

// A simulated screen's link name, "sim-<process>" or "sim-<process>-<a>,<b>,...":
// the process (1 to 10 digits) and the addresses (1 to 3 digits each) as the
// link gives them; nullopt for any other name.
std::optional<std::pair<QString, QString>> simulatorLink(const QString& name) {
    if (!name.startsWith(QLatin1String("sim-"))) return std::nullopt;
    const QString rest = name.mid(4);
    const qsizetype dash = rest.indexOf(u'-');
    const QString pid = rest.left(dash);
    const QString addresses = dash < 0 ? QString() : rest.mid(dash + 1);
    const auto digits = [](QStringView s, qsizetype most) {
        return !s.isEmpty() && s.size() <= most &&
               std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    if (!digits(pid, 10)) return std::nullopt;
    if (dash >= 0) {
        const QStringList each = addresses.split(u',');
        if (!std::all_of(each.cbegin(), each.cend(),
                         [&](const QString& a) { return digits(a, 3); }))
            return std::nullopt;
    }
    return std::pair{pid, addresses};
}

#ifdef Q_OS_LINUX

// A small file of sysfs or udev's database, whole; empty when it cannot be read.
QByteArray smallFile(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, n);
        if (bytes.size() > 65536) break; // no such file is this long
    }
    ::close(fd);
    return bytes;
}

QByteArray linkTarget(const QByteArray& path) {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(path.constData(), buffer, sizeof buffer);
    return n > 0 && size_t(n) < sizeof buffer ? QByteArray(buffer, n) : QByteArray();
}

// The value of KEY in lines "<prefix>KEY=value" (a uevent file: no prefix;
// udev's database: "E:").
QByteArray keyValue(const QByteArray& lines, const QByteArray& prefix, const QByteArray& key) {
    const QByteArray wanted = prefix + key + '=';
    for (const QByteArray& line : lines.split('\n'))
        if (line.startsWith(wanted)) return line.mid(wanted.size());
    return {};
}

// An on-board UART the kernel only reserved a name for (ttyS1 to ttyS31 on
// most PCs) answers TIOCGSERIAL with no type: no port there.
bool uartPresent(const QByteArray& node) {
    const int fd = ::open(node.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    serial_struct info{};
    const bool present = ::ioctl(fd, TIOCGSERIAL, &info) != -1 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return present;
}

// A port with no device under it (a virtual terminal, a pseudo-terminal's
// master) is offered only where it is a serial line of its own: Bluetooth's
// rfcomm0 to rfcomm255, tty0tty's null modems, a USB gadget's ttyGS.
bool serialWithoutDevice(const QByteArray& name) {
    if (name.startsWith("rfcomm")) {
        bool ok = false;
        const int n = name.mid(6).toInt(&ok);
        return ok && n >= 0 && n <= 255;
    }
    return name.startsWith("tnt") || name.startsWith("ttyGS");
}

#endif

} // namespace

#ifdef Q_OS_LINUX

// Each tty the kernel lists is a port when a device stands under it (the
// nearest folder above it under <sys>/devices with a uevent file); an 8250
// UART only where one answers. Its words are udev's: the model and the maker
// its rules found (ID_MODEL, ID_VENDOR, underscores as spaces). These are
// the rules Qt's port list follows through libudev, read here straight from
// sysfs and udev's database: libudev opened every folder on the way to each
// of the system's 60-odd ttys, some 3,000 files a listing.
QList<PortEntry> systemPorts(const SystemFolders& folders) {
    QList<PortEntry> ports;
    const QByteArray sys = QFile::encodeName(folders.sys);
    const QByteArray classFolder = sys + "/class/tty";
    const QByteArray devices = sys + "/devices";
    DIR* dir = ::opendir(classFolder.constData());
    if (!dir) return ports;
    QHash<QByteArray, bool> hasUevent;      // folder: a device's
    QHash<QByteArray, QByteArray> driverOf; // device: its driver's name
    const auto deviceAbove = [&](QByteArray folder) -> QByteArray {
        for (;;) {
            folder.truncate(std::max<qsizetype>(folder.lastIndexOf('/'), 0));
            if (folder.size() <= devices.size() || !folder.startsWith(devices + '/')) return {};
            auto known = hasUevent.constFind(folder);
            if (known == hasUevent.cend())
                known =
                    hasUevent.insert(folder, ::access((folder + "/uevent").constData(), F_OK) == 0);
            if (*known) return folder;
        }
    };
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const QByteArray& name : names) {
        const QByteArray link = classFolder + '/' + name;
        const QByteArray target = linkTarget(link);
        if (target.isEmpty()) continue;
        const QByteArray path =
            QFile::encodeName(QDir::cleanPath(QFile::decodeName(classFolder + '/' + target)));
        QByteArray sysName = path.mid(path.lastIndexOf('/') + 1);
        sysName.replace('!', '/');
        const QByteArray device = deviceAbove(path);
        if (device.isEmpty() && !serialWithoutDevice(sysName)) continue;
        const QByteArray uevent = smallFile(path + "/uevent");
        const QByteArray devName = keyValue(uevent, {}, "DEVNAME");
        if (devName.isEmpty()) continue; // no device node
        const QByteArray node = QFile::encodeName(folders.dev) + '/' + devName;
        QString description;
        if (!device.isEmpty()) {
            auto driver = driverOf.constFind(device);
            if (driver == driverOf.cend()) {
                const QByteArray to = linkTarget(device + "/driver");
                driver = driverOf.insert(device, to.mid(to.lastIndexOf('/') + 1));
            }
            if (*driver == "serial8250" && !uartPresent(node)) continue;
            const QByteArray udev =
                smallFile(QFile::encodeName(folders.udevData) + "/c" +
                          keyValue(uevent, {}, "MAJOR") + ':' + keyValue(uevent, {}, "MINOR"));
            description = portDescription(
                QString::fromLatin1(keyValue(udev, "E:", "ID_MODEL")).replace(u'_', u' '),
                QString::fromLatin1(keyValue(udev, "E:", "ID_VENDOR")).replace(u'_', u' '));
        }
        const QString portName = QString::fromLatin1(sysName);
        const bool seen = std::any_of(ports.cbegin(), ports.cend(),
                                      [&](const PortEntry& p) { return p.name == portName; });
        if (!seen) ports.append({portName, description, 0, {}});
    }
    return ports;
}

#endif

QList<PortEntry> availablePorts() {
    QList<PortEntry> ports;
#ifdef Q_OS_LINUX
    ports = systemPorts(SystemFolders{});
#else
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const bool seen = std::any_of(ports.cbegin(), ports.cend(), [&](const PortEntry& p) {
            return p.name == info.portName();
        });
        if (!seen) ports.append({info.portName(), portDescription(info), 0, {}});
    }
#endif
    const auto byName = [](const PortEntry& a, const PortEntry& b) {
        return naturalLess(a.name, b.name);
    };
    std::sort(ports.begin(), ports.end(), byName);
    // Running simulated screens: each leaves a link "sim-<process id>-<its
    // addresses>" ("sim-<process id>" from an older one) to its port. A link
    // whose process has ended is left over and not offered.
    QList<PortEntry> simulated;
    const QDir folder(simulatorPortFolder());
    for (const QFileInfo& link : folder.entryInfoList(QDir::System | QDir::Files, QDir::Name)) {
        const auto named = simulatorLink(link.fileName());
        if (!named) continue;
        const QString target = link.symLinkTarget();
        const QString& pid = named->first;
        const bool running = QFileInfo::exists(QStringLiteral("/proc/") + pid) ||
                             !QFileInfo::exists(QStringLiteral("/proc/self")); // no /proc to ask
        const bool seen = std::any_of(simulated.cbegin(), simulated.cend(),
                                      [&](const PortEntry& p) { return p.name == target; });
        if (link.isSymLink() && running && QFileInfo::exists(target) && !seen)
            simulated.append({target, {}, pid.toLongLong(), named->second});
    }
    std::sort(simulated.begin(), simulated.end(), byName);
    return ports + simulated;
}

} // namespace winscreen
