/*
 * Turns plain line settings into a transport and drives it synchronously for the caller. open()
 * makes the transport from the port name and marks the port open only once that has succeeded;
 * polling, sending and reading then go through it until close() destroys it. A loss signalled by
 * the transport clears the open flag and keeps the reason but leaves the transport object in
 * place, so m_open, not m_line, tells whether the port can be used.
 */
#include "serial/directport.h"

#include "serial/commworker.h"
#include "serial/portopen.h"
#include "serial/transport.h"

namespace winscreen {

// Goes through the numeric codes of parityOfCode: 'e' becomes 'E', then code 2, even parity. 'N'
// has no case of its own and ends in the default.
QSerialPort::Parity parityOfLetter(QChar letter) {
    switch (letter.toUpper().unicode()) {
    case u'O':
        return parityOfCode(1);
    case u'E':
        return parityOfCode(2);
    case u'M':
        return parityOfCode(3);
    case u'S':
        return parityOfCode(4);
    default:
        return parityOfCode(0);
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

DirectPort::DirectPort() = default;
DirectPort::~DirectPort() = default;

PortOpenResult DirectPort::open(const QString& portName, quint32 speed, QChar parityLetter,
                                quint8 dataBits, quint8 stopBitCount) {
    close(); // a port left open would stay held
    // Only the four settings given change; the rest stay as the port has them.
    LineParams params;
    params.baudRate = static_cast<qint32>(speed);
    params.dataBits = dataBitsOf(dataBits);
    params.parity = parityOfLetter(parityLetter);
    params.stopBits = stopBitsOf(stopBitCount);
    m_line = makeTransport(portName);
    // Set before the open so that the flag can also end the wait for a connection.
    m_line->setCancelFlag(m_cancel);
    if (const PortOpenResult opened = m_line->open(portName, params); !opened.ok()) {
        m_line.reset();
        return opened;
    }
    // The transport is also the context object, so destroying it ends the connection. The handler
    // only records, because resetting m_line here would destroy the sender inside its own signal.
    QObject::connect(m_line.get(), &LineTransport::lost, m_line.get(),
                     [this](const PortLoss& loss) {
                         m_open = false;
                         m_loss = loss;
                     });
    m_loss.reset();
    m_open = true;
    return {};
}

void DirectPort::close() {
    if (m_line) m_line->close(0);
    m_line.reset();
    m_open = false;
}

int DirectPort::inQueueCount() {
    if (!m_open) return 0;
    m_line->takeWaiting(0); // takes in what the system holds, without waiting
    return static_cast<int>(m_line->bytesAvailable());
}

bool DirectPort::send(const QByteArray& bytes) {
    if (!m_open || !m_line->write(bytes)) return false;
    // The wait may itself bring the loss signal, so m_open is tested again after it.
    return m_line->drain(2000) == 0 && m_open;
}

QByteArray DirectPort::read(int maxBytes) {
    if (!m_open) return {};
    return m_line->read(maxBytes);
}

LineDescription DirectPort::lineDescription() const {
    return m_line ? m_line->description() : LineDescription{};
}

QSerialPort* DirectPort::serialDevice() {
    return m_line ? m_line->serialDevice() : nullptr;
}

} // namespace winscreen
