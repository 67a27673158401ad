#pragma once
// A serial port used directly and synchronously on the main thread, apart from
// the serial component: open with given line settings, write, poll, close. Only
// one direct port is open at a time. Reads never wait for bytes that have not
// arrived. The port may be a network serial server (tcp://, rfc2217://); its
// connection is waited for in an event loop that keeps the window drawn.

#include "serial/portopen.h"
#include "serial/transport.h"

#include <QByteArray>
#include <QSerialPort>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

namespace winscreen {

// Line settings from the letters and numbers the callers give.
QSerialPort::Parity parityOfLetter(QChar letter); // E M N O S (either case), else none
QSerialPort::DataBits dataBitsOf(quint8 bits);    // 5-8 as given, 4 as 5, else 8
QSerialPort::StopBits stopBitsOf(quint8 count);   // 2 gives two, else one

class DirectPort {
public:
    DirectPort();
    ~DirectPort();

    // The bytes one read takes at most.
    static constexpr int ReadLimit = 256;

    // Opens the port exclusively with the settings (closing one still open
    // first). The fault says why it could not: missing, held by another
    // program or by the serial component (portFaultWords words it).
    PortOpenResult open(const QString& portName, quint32 speed, QChar parityLetter, quint8 dataBits,
                        quint8 stopBitCount);
    void close();
    // Whether the port is open: false after a failed open, a close, or the
    // line going away.
    bool isOpen() const { return m_open; }
    // Received bytes waiting to be read; 0 when closed.
    int inQueueCount();
    // Writes the bytes and waits until they have been handed to the system.
    bool send(const QByteArray& bytes);
    // Up to maxBytes of the bytes already waiting, without waiting for more.
    QByteArray read(int maxBytes);

    // Why the open port went away, when it did.
    const std::optional<PortLoss>& loss() const { return m_loss; }
    // A flag another thread may raise to give up the waits of the port
    // (connecting, a send); it outlives the port.
    void setCancelFlag(const std::atomic<bool>* flag) { m_cancel = flag; }

    // The open line in one line for the traffic log.
    LineDescription lineDescription() const;
    // The serial device underneath, when the port is one.
    QSerialPort* serialDevice();

private:
    std::unique_ptr<LineTransport> m_line;
    std::optional<PortLoss> m_loss;
    const std::atomic<bool>* m_cancel = nullptr;
    bool m_open = false;
};

} // namespace winscreen
