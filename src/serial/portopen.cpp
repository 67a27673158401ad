#include "serial/portopen.h"

#include "serial/transport.h"

namespace winscreen {

namespace {
QString networkHostOf(const QString& portName) {
    const std::optional<NetworkAddress> address = networkAddressOf(portName);
    return address ? address->host : portName;
}
} // namespace

PortFault classifyOpenFailure(bool exists, bool accessible, QSerialPort::SerialPortError error) {
    if (!exists || error == QSerialPort::DeviceNotFoundError)
        return PortFault::NoSuchDevice;
    if (!accessible)
        return PortFault::NoPermission;
    // A device that the user may open but that refuses: Qt reports a held lock
    // file, EBUSY and a refused TIOCEXCL all as a permission error.
    if (error == QSerialPort::PermissionError)
        return PortFault::InUse;
    return PortFault::Other;
}

PortLoss portLossOf(QSerialPort::SerialPortError error, bool deviceStillThere) {
    if (!deviceStillThere)
        return {PortLoss::Removed, {}};
    switch (error) {
    case QSerialPort::ReadError: return {PortLoss::ReadFailed, {}};
    case QSerialPort::WriteError: return {PortLoss::WriteFailed, {}};
    default: return {PortLoss::Unavailable, {}};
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

namespace {

// What a server that closed or reset the connection said, and that another
// client may hold the line (a server of one client at a time turns the
// second away so), in the window's words.
QString serverClosedText(const QString& what, const QString& said) {
    if (said.isEmpty())
        return what;
    return QStringLiteral("%1：“%2”，可能另有客户端占用该线路").arg(what, said);
}

QString serverClosedWords(const QString& what, const QString& said) {
    if (said.isEmpty())
        return what;
    return PortWords::tr("%1, saying \"%2\"; another client may hold the line").arg(what, said);
}

} // namespace

QString portLossText(const PortLoss& loss) {
    switch (loss.cause) {
    case PortLoss::Removed: return QStringLiteral("设备已移除");
    case PortLoss::ReadFailed: return QStringLiteral("读取失败，线路已挂断");
    case PortLoss::WriteFailed: return QStringLiteral("写入失败");
    case PortLoss::ServerClosed: return serverClosedText(QStringLiteral("服务器断开连接"), loss.serverSaid);
    case PortLoss::Reset: return serverClosedText(QStringLiteral("服务器重置了连接"), loss.serverSaid);
    case PortLoss::NetworkFailed: return QStringLiteral("网络错误（%1）").arg(loss.detail);
    case PortLoss::Unavailable: break;
    }
    return QStringLiteral("设备不可用");
}

QString portLostReason(QSerialPort::SerialPortError error, bool deviceStillThere) {
    return portLossText(portLossOf(error, deviceStillThere));
}

QString portLossWords(const PortLoss& loss) {
    switch (loss.cause) {
    case PortLoss::Removed: return PortWords::tr("the device was removed");
    case PortLoss::ReadFailed: return PortWords::tr("a read failed, the line hung up");
    case PortLoss::WriteFailed: return PortWords::tr("a write failed");
    case PortLoss::ServerClosed: return serverClosedWords(PortWords::tr("the server closed the connection"), loss.serverSaid);
    case PortLoss::Reset: return serverClosedWords(PortWords::tr("the server reset the connection"), loss.serverSaid);
    case PortLoss::NetworkFailed: return PortWords::tr("network error (%1)").arg(loss.detail);
    case PortLoss::Unavailable: break;
    }
    return PortWords::tr("the device is not available");
}

QString portFaultWords(const QString& portName, const PortOpenResult& result) {
    switch (result.fault) {
    case PortFault::None: return {};
    case PortFault::NoSuchDevice: return PortWords::tr("%1: no such device").arg(portName);
    case PortFault::InUse: return PortWords::tr("%1: in use by another program").arg(portName);
    case PortFault::NoPermission: return PortWords::tr("%1: no permission; add the user to the dialout group").arg(portName);
    case PortFault::Refused: return PortWords::tr("%1: connection refused").arg(portName);
    case PortFault::NoHost: return PortWords::tr("%1: no such host").arg(portName);
    case PortFault::LookupTimedOut:
        return PortWords::tr("%1: timed out looking up %2").arg(portName, networkHostOf(portName));
    case PortFault::Interrupted: return PortWords::tr("%1: the open was interrupted").arg(portName);
    case PortFault::Unreachable: return PortWords::tr("%1: network unreachable").arg(portName);
    case PortFault::TimedOut: return PortWords::tr("%1: connection timed out").arg(portName);
    case PortFault::BadAddress: return PortWords::tr("%1: the address must be HOST:PORT").arg(portName);
    case PortFault::Dropped:
        // Taken in and turned away at once: a server of one client at a time does so.
        return result.detail.isEmpty()
                   ? PortWords::tr("%1: cannot open (the server closed the connection at once; another client may hold the line)").arg(portName)
                   : PortWords::tr("%1: cannot open (%2)").arg(portName, portLossWords({PortLoss::ServerClosed, {}, result.detail}));
    case PortFault::Other: break;
    }
    return PortWords::tr("%1: cannot open (%2)").arg(portName, result.detail);
}

QString portFaultText(const QString& portName, const PortOpenResult& result) {
    switch (result.fault) {
    case PortFault::None:
        return {};
    case PortFault::NoSuchDevice:
        return QStringLiteral("%1：设备不存在").arg(portName);
    case PortFault::InUse:
        return QStringLiteral("%1：已被其他程序占用").arg(portName);
    case PortFault::NoPermission:
        return QStringLiteral("%1：无权限，请把用户加入dialout组").arg(portName);
    case PortFault::Refused:
        return QStringLiteral("%1：连接被拒绝").arg(portName);
    case PortFault::NoHost:
        return QStringLiteral("%1：找不到主机").arg(portName);
    case PortFault::LookupTimedOut:
        return QStringLiteral("%1：查找主机 %2 超时").arg(portName, networkHostOf(portName));
    case PortFault::Interrupted:
        return QStringLiteral("%1：打开被中断").arg(portName);
    case PortFault::Unreachable:
        return QStringLiteral("%1：网络不可达").arg(portName);
    case PortFault::TimedOut:
        return QStringLiteral("%1：连接超时").arg(portName);
    case PortFault::BadAddress:
        return QStringLiteral("%1：地址应为 主机:端口").arg(portName);
    case PortFault::Dropped:
        return result.detail.isEmpty()
                   ? QStringLiteral("%1：无法打开（服务器连接后立即断开，可能另有客户端占用该线路）").arg(portName)
                   : QStringLiteral("%1：无法打开（%2）").arg(portName, portLossText({PortLoss::ServerClosed, {}, result.detail}));
    case PortFault::Other:
        break;
    }
    return QStringLiteral("%1：无法打开（%2）").arg(portName, result.detail);
}

QString noPortAccessHint(const QStringList& portNames, bool (*mayBeOpened)(const QString&)) {
    if (portNames.isEmpty())
        return {};
    for (const QString& name : portNames)
        if (mayBeOpened(name))
            return {};
    return QStringLiteral("无串口权限：请把用户加入dialout组");
}

} // namespace winscreen
