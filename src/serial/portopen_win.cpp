#include "serial/portopen.h"

#include <QSerialPortInfo>

namespace winscreen {

QString portDevicePath(const QString& portName) {
    return portName;
}

PortOpenResult openExclusive(QSerialPort& port, QIODevice::OpenMode mode) {
    // Windows opens a COM port for one handle only: a second open fails.
    if (port.portName().isEmpty()) return {PortFault::NoSuchDevice, {}};
    if (port.open(mode)) return {};
    const QSerialPort::SerialPortError error = port.error();
    const QString detail = port.errorString();
    port.clearError();
    // Windows answers "access denied" for a port that another program holds.
    const bool exists = error != QSerialPort::DeviceNotFoundError;
    return {classifyOpenFailure(exists, true, error), detail};
}

bool portDeviceExists(const QString& portName) {
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        if (info.portName().compare(portName, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Windows grants every user its COM ports.
bool portMayBeOpened(const QString&) {
    return true;
}

} // namespace winscreen
