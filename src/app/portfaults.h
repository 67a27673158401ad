#pragma once
// The window's side of the port's faults: its words, Chinese whatever the
// locale (the catalogue's Chinese of the port words every program shares),
// and the component's start in the form the window's handlers use, which
// throws.

#include "base/platformerror.h"
#include "serial/portopen.h"
#include "serial/tcomm.h"

#include <QString>
#include <QStringList>

namespace winscreen {

// Starting the port failed; the message says why in one line naming the port.
class CommError : public PlatformError {
public:
    CommError(const QString& portName, const PortOpenResult& result);
    const PortOpenResult& result() const { return m_result; }

private:
    PortOpenResult m_result;
};

// Opens the component's port; throws CommError when it will not open.
void startComm(TComm& port);

// The reason in one short line for the status bar, naming the port
// ("ttyUSB0：设备不存在"), and why a port went away ("设备已移除").
QString portFaultText(const QString& portName, const PortOpenResult& result);
QString portLossText(const PortLoss& loss);
QString portLostReason(QSerialPort::SerialPortError error, bool deviceStillThere);

// "无串口权限：请把用户加入dialout组" when ports are listed and this user may
// open none of them; empty otherwise.
QString noPortAccessHint(const QStringList& portNames,
                         bool (*mayBeOpened)(const QString&) = portMayBeOpened);

} // namespace winscreen
