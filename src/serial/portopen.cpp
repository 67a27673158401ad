#include "serial/portopen.h"

namespace winscreen {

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

QString portLostReason(QSerialPort::SerialPortError error, bool deviceStillThere) {
    if (!deviceStillThere)
        return QStringLiteral("设备已移除");
    switch (error) {
    case QSerialPort::ReadError:
        return QStringLiteral("读取失败，线路已挂断");
    case QSerialPort::WriteError:
        return QStringLiteral("写入失败");
    default:
        return QStringLiteral("设备不可用");
    }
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
    case PortFault::Unreachable:
        return QStringLiteral("%1：网络不可达").arg(portName);
    case PortFault::TimedOut:
        return QStringLiteral("%1：连接超时").arg(portName);
    case PortFault::BadAddress:
        return QStringLiteral("%1：地址应为 主机:端口").arg(portName);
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
