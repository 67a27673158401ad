#include "serial/portopen.h"

#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <sys/file.h>
#include <unistd.h>

namespace winscreen {

QString portDevicePath(const QString& portName) {
    if (portName.startsWith(u'/') || portName.startsWith(QStringLiteral("./")) ||
        portName.startsWith(QStringLiteral("../")))
        return portName;
    return QStringLiteral("/dev/") + portName;
}

PortOpenResult openExclusive(QSerialPort& port, QIODevice::OpenMode mode) {
    const QString portName = port.portName();
    if (portName.isEmpty()) return {PortFault::NoSuchDevice, {}};
    bool opened = port.open(mode);
    if (!opened && port.error() == QSerialPort::PermissionError)
        if (const std::optional<StaleLock> stale = staleLockOf(portName)) {
            // A lock left by a killed program: taken over where this user may
            // remove it, as UUCP locks are; else said as such, never as a
            // port in use.
            port.clearError();
            if (!QFile::remove(stale->path))
                return {PortFault::StaleLock,
                        QStringLiteral("%1\n%2").arg(stale->path).arg(stale->pid)};
            opened = port.open(mode);
        }
    if (!opened) {
        const QSerialPort::SerialPortError error = port.error();
        const QString detail = port.errorString();
        port.clearError();
        const QByteArray path = QFile::encodeName(portDevicePath(portName));
        const bool exists = ::access(path.constData(), F_OK) == 0;
        const int rw = (mode & QIODevice::WriteOnly)
                           ? (mode & QIODevice::ReadOnly ? R_OK | W_OK : W_OK)
                           : R_OK;
        const bool accessible = ::access(path.constData(), rw) == 0 || errno != EACCES;
        return {classifyOpenFailure(exists, accessible, error), detail};
    }
    // The lock goes with the descriptor: closing the port releases it.
    // A device that cannot be locked at all (ENOLCK, EINVAL) is used unlocked.
    if (::flock(static_cast<int>(port.handle()), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        port.close();
        port.clearError();
        return {PortFault::InUse, {}};
    }
    return {};
}

std::optional<StaleLock> staleLockOf(const QString& portName, const QStringList& lockFolders) {
    // Where the serial library looks for its lock, in its order, and the
    // name it gives it: "LCK.." and the port's name under /dev, '/' as '_'.
    static const QStringList systemFolders = {
        QStringLiteral("/var/lock"),
        QStringLiteral("/etc/locks"),
        QStringLiteral("/var/spool/locks"),
        QStringLiteral("/var/spool/uucp"),
        QStringLiteral("/tmp"),
        QStringLiteral("/var/tmp"),
        QStringLiteral("/var/lock/lockdev"),
        QStringLiteral("/run/lock"),
    };
    QString name = portDevicePath(portName);
    if (name.startsWith(QLatin1String("/dev/"))) name = name.mid(5);
    name.replace(u'/', u'_');
    for (const QString& folder : lockFolders.isEmpty() ? systemFolders : lockFolders) {
        const QString path = folder + QStringLiteral("/LCK..") + name;
        QFile lock(path);
        if (!lock.open(QIODevice::ReadOnly)) continue;
        // The process's number first: alone (UUCP) or on the first of the
        // lines, the host on the third; a lock of another host is not judged.
        const QString text = QString::fromLatin1(lock.read(512));
        bool ok = false;
        const qint64 pid = text.section(u'\n', 0, 0).trimmed().toLongLong(&ok);
        if (!ok || pid <= 0) return std::nullopt;
        if (const QString host = text.section(u'\n', 2, 2).trimmed();
            !host.isEmpty() && host != QSysInfo::machineHostName())
            return std::nullopt;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            return std::nullopt; // it runs (or is another user's and runs)
        return StaleLock{path, pid};
    }
    return std::nullopt;
}

bool portDeviceExists(const QString& portName) {
    return ::access(QFile::encodeName(portDevicePath(portName)).constData(), F_OK) == 0;
}

bool portMayBeOpened(const QString& portName) {
    const QByteArray path = QFile::encodeName(portDevicePath(portName));
    return ::access(path.constData(), R_OK | W_OK) == 0 || errno != EACCES;
}

} // namespace winscreen
