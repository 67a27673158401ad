#include "serial/portopen.h"

#include "serial/transport.h"

namespace winscreen {

PortFault classifyOpenFailure(bool exists, bool accessible, QSerialPort::SerialPortError error) {
    if (!exists || error == QSerialPort::DeviceNotFoundError) return PortFault::NoSuchDevice;
    if (!accessible) return PortFault::NoPermission;
    // A device that the user may open but that refuses: Qt reports a held lock
    // file, EBUSY and a refused TIOCEXCL all as a permission error.
    if (error == QSerialPort::PermissionError) return PortFault::InUse;
    return PortFault::Other;
}

PortLoss portLossOf(QSerialPort::SerialPortError error, bool deviceStillThere) {
    if (!deviceStillThere) return {PortLoss::Removed, {}};
    switch (error) {
    case QSerialPort::ReadError:
        return {PortLoss::ReadFailed, {}};
    case QSerialPort::WriteError:
        return {PortLoss::WriteFailed, {}};
    default:
        return {PortLoss::Unavailable, {}};
    }
}

QString serverTextOf(const QByteArray& bytes) {
    QString text;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u == '\r' || u == '\n' || u == '\t')
            text += u' ';
        else if (u == 0)
            continue; // Telnet sends a carriage return as CR NUL
        else if (u >= 0x20 && u < 0x7F)
            text += QLatin1Char(char(u));
        else
            return {};
    }
    return text.simplified();
}

} // namespace winscreen
