/*
 * Puts a port that would not open, or that went away, into one line of Chinese. The text functions
 * pass chinese to the shared port word functions as the translator, so CommError and the status
 * bar get the same wording.
 */
#include "app/portfaults.h"

#include "base/language.h"
#include "link/portwords.h"

namespace winscreen {

namespace {

QString chinese(const char* source) {
    return chineseText("winscreen::PortWords", source);
}

} // namespace

CommError::CommError(const QString& portName, const PortOpenResult& result)
    : PlatformError(portFaultText(portName, result))
    , m_result(result) {}

void startComm(TComm& port) {
    if (const PortOpenResult opened = port.openComm(); !opened.ok())
        throw CommError(port.commName(), opened);
}

QString portFaultText(const QString& portName, const PortOpenResult& result) {
    return portFaultWords(portName, result, chinese);
}

QString portLossText(const PortLoss& loss) {
    return portLossWords(loss, chinese);
}

QString portLostReason(QSerialPort::SerialPortError error, bool deviceStillThere) {
    return portLossText(portLossOf(error, deviceStillThere));
}

// The hint is given only when every listed name is refused: with two ports, one that may be opened
// is enough for an empty answer.
QString noPortAccessHint(const QStringList& portNames, bool (*mayBeOpened)(const QString&)) {
    if (portNames.isEmpty()) return {};
    for (const QString& name : portNames)
        if (mayBeOpened(name)) return {};
    return QStringLiteral("无串口权限：请把用户加入dialout组");
}

} // namespace winscreen
