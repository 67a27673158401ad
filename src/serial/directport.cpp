#include "serial/directport.h"

#include "serial/commworker.h"
#include "serial/portopen.h"

namespace winscreen {

QSerialPort::Parity parityOfLetter(QChar letter) {
    switch (letter.toUpper().unicode()) {
    case u'O': return parityOfCode(1);
    case u'E': return parityOfCode(2);
    case u'M': return parityOfCode(3);
    case u'S': return parityOfCode(4);
    default: return parityOfCode(0);
    }
}

QSerialPort::DataBits dataBitsOf(quint8 bits) {
    switch (bits) {
    case 4: // no system below Windows supports 4 data bits: the nearest is 5
    case 5:
        return QSerialPort::Data5;
    case 6:
        return QSerialPort::Data6;
    case 7:
        return QSerialPort::Data7;
    default:
        return QSerialPort::Data8;
    }
}

QSerialPort::StopBits stopBitsOf(quint8 count) {
    return count == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop;
}

PortOpenResult DirectPort::open(const QString& portName, quint32 speed, QChar parityLetter, quint8 dataBits,
                                quint8 stopBitCount) {
    close(); // a port left open would stay held
    m_port.setPortName(portName);
    if (const PortOpenResult opened = openExclusive(m_port, QIODevice::ReadWrite); !opened.ok())
        return opened;
    // Only the four settings given change; the rest stay as the port has them.
    m_port.setBaudRate(static_cast<qint32>(speed));
    m_port.setDataBits(dataBitsOf(dataBits));
    m_port.setParity(parityOfLetter(parityLetter));
    m_port.setStopBits(stopBitsOf(stopBitCount));
    m_port.clearError();
    PortIsOpen = true;
    return {};
}

void DirectPort::close() {
    if (PortIsOpen)
        m_port.close();
    PortIsOpen = false;
}

int DirectPort::inQueueCount() {
    if (!PortIsOpen)
        return 0;
    m_port.waitForReadyRead(0); // takes in what the system holds, without waiting
    return static_cast<int>(m_port.bytesAvailable());
}

bool DirectPort::send(const QByteArray& bytes) {
    if (!PortIsOpen)
        return false;
    if (m_port.write(bytes) != bytes.size())
        return false;
    while (m_port.bytesToWrite() > 0)
        if (!m_port.waitForBytesWritten(2000))
            return false;
    return true;
}

QByteArray DirectPort::read(int maxBytes) {
    if (!PortIsOpen)
        return {};
    return m_port.read(maxBytes);
}

DirectPort& directPort() {
    // Made on first use, after the application object, and kept to the end.
    static DirectPort* const port = new DirectPort;
    return *port;
}

void OpenPort(const QString& portName, quint32 speed, QChar parityLetter, quint8 dataBits,
              quint8 stopBitCount) {
    directPort().open(portName, speed, parityLetter, dataBits, stopBitCount);
}

void ClosePort() { directPort().close(); }


} // namespace winscreen
