#pragma once
// What the serial component and the direct port read and write through: a
// serial device, or a network serial server reached over TCP, either raw (the
// line's bytes, its settings fixed on the server) or Telnet with the COM-PORT
// option (the client sets the line). A port name says which:
// "ttyUSB0", "/dev/pts/5", "COM3", "tcp://HOST:PORT", "rfc2217://HOST:PORT".

#include "serial/portopen.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <memory>
#include <optional>

namespace winscreen {

enum class LineKind { Device, RawTcp, Rfc2217 };

// The kind a port name names (by its scheme; anything else is a device).
LineKind lineKindOf(const QString& portName);
inline bool isNetworkPort(const QString& portName) { return lineKindOf(portName) != LineKind::Device; }

struct NetworkAddress {
    QString host; // a name, an IPv4 address or a bracketed IPv6 one, brackets removed
    quint16 port = 0;
};
// HOST:PORT after the scheme; none when it is not that (a port of 1-65535).
std::optional<NetworkAddress> networkAddressOf(const QString& portName);

// The four settings of a line.
struct LineParams {
    qint32 baudRate = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};

class LineTransport : public QObject {
    Q_OBJECT
public:
    // A network server gets this long to accept the connection.
    static constexpr int ConnectMs = 3000;
    // Received bytes held for a reader that has not taken them; more are dropped.
    static constexpr qsizetype MaxHeld = 64 * 1024;

    // How open waits for a network server: blocking its thread (the serial
    // component's own), or in an event loop of its own that keeps the window
    // drawn and takes no input (the direct port, on the window's thread).
    enum class Wait { Block, KeepDrawing };

    using QObject::QObject;

    // Opens for this tool alone with the settings; says why when it cannot.
    virtual PortOpenResult open(const QString& portName, const LineParams& params, Wait wait) = 0;
    // As the serial component holds its line: no flow control, DTR and RTS
    // off, nothing old waiting to be read.
    virtual void holdAsComponent() = 0;
    // Sends what is queued (at most flushMs), then closes. Says nothing of a loss.
    virtual void close(int flushMs) = 0;
    virtual bool isOpen() const = 0;
    // New settings for the open line (a raw TCP line keeps the server's).
    virtual void apply(const LineParams& params) = 0;

    virtual bool write(const QByteArray& bytes) = 0;
    virtual qint64 bytesToWrite() const = 0;
    virtual bool waitForBytesWritten(int ms) = 0;
    // Takes in what the system holds, waiting at most ms for something new.
    virtual void takeWaiting(int ms) = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray read(qint64 maxBytes) = 0;

    // One line for the traffic log: the transport and who sets the line.
    virtual QString description() const = 0;
    // The serial device underneath, when it is one.
    virtual QSerialPort* serialDevice() { return nullptr; }

signals:
    void readyRead();
    // The open line went away (an adapter pulled, a server gone); it is closed now.
    void lost(const winscreen::PortLoss& loss);
};

// The transport a port name calls for, closed.
std::unique_ptr<LineTransport> makeTransport(const QString& portName);

} // namespace winscreen
