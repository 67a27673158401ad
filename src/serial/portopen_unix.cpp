#include "serial/portopen.h"

#include <QFile>

#include <cerrno>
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
    if (portName.isEmpty())
        return {PortFault::NoSuchDevice, {}};
    if (!port.open(mode)) {
        const QSerialPort::SerialPortError error = port.error();
        const QString detail = port.errorString();
        port.clearError();
        const QByteArray path = QFile::encodeName(portDevicePath(portName));
        const bool exists = ::access(path.constData(), F_OK) == 0;
        const int rw = (mode & QIODevice::WriteOnly) ? (mode & QIODevice::ReadOnly ? R_OK | W_OK : W_OK)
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

bool portDeviceExists(const QString& portName) {
    return ::access(QFile::encodeName(portDevicePath(portName)).constData(), F_OK) == 0;
}

bool portMayBeOpened(const QString& portName) {
    const QByteArray path = QFile::encodeName(portDevicePath(portName));
    return ::access(path.constData(), R_OK | W_OK) == 0 || errno != EACCES;
}

} // namespace winscreen
