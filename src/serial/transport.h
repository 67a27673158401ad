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

#include <atomic>
#include <memory>
#include <optional>

namespace winscreen {

enum class LineKind { Device, RawTcp, Rfc2217 };

// The kind a port name names (by its scheme; anything else is a device).
LineKind lineKindOf(const QString& portName);
inline bool isNetworkPort(const QString& portName) {
    return lineKindOf(portName) != LineKind::Device;
}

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

// What a line is, and who sets its speed and parity: the tool (a serial
// device), or the network server, as far as the server agreed.
struct LineDescription {
    enum class Kind {
        None,               // no line open
        SerialDevice,       // a device on this machine
        RawTcp,             // raw TCP: the server's settings, the tool cannot set them
        Rfc2217Set,         // RFC 2217: the server set serverSet
        Rfc2217Unconfirmed, // RFC 2217: askedBaud asked for, not confirmed
        TelnetRefused,      // Telnet: the server refused the COM-PORT option
        Rfc2217Unanswered,  // RFC 2217: no answer to the COM-PORT option; settings sent anyway
    };
    Kind kind = Kind::None;
    QString name;         // the port as named ("tcp://host:4001", "/dev/ttyUSB0")
    QString serverSet;    // Rfc2217Set: "9600 8N1"
    qint32 askedBaud = 0; // Rfc2217Unconfirmed
};

class LineTransport : public QObject {
    Q_OBJECT
public:
    // A network server gets this long to accept the connection, its name
    // looked up included.
    static constexpr int ConnectMs = 3000;
    // Received bytes held for a reader that has not taken them; more are
    // dropped (and counted).
    static constexpr qsizetype MaxHeld = 64 * 1024;
    // After the last byte has left, how long an orderly close waits for the
    // server's end of the connection (and learns whether it threw bytes away).
    static constexpr int CloseHandshakeMs = 1000;

    using QObject::QObject;

    // A flag another thread may raise to give up (SIGINT, SIGTERM): every
    // wait of the transport (connecting, a drain, a close) ends within 50 ms
    // of it. The flag outlives the transport.
    void setCancelFlag(const std::atomic<bool>* flag) { m_cancel = flag; }
    bool cancelled() const { return m_cancel && m_cancel->load(); }

    // Opens for this tool alone with the settings; says why when it cannot.
    // A network server is waited for in an event loop of the transport's own
    // that takes no input (on the window's thread the window stays drawn).
    virtual PortOpenResult open(const QString& portName, const LineParams& params) = 0;
    // As the serial component holds its line: no flow control, DTR and RTS
    // off, nothing old waiting to be read.
    virtual void holdAsComponent() = 0;
    // What a close did: the bytes that had not left when it gave up waiting
    // (thrown away), and a loss seen at the very end (a server that reset the
    // connection threw away what it had not read).
    struct Closed {
        qint64 neverLeft = 0;
        std::optional<PortLoss> loss;
    };
    // Lets what is queued leave (at most flushMs), then closes: a network
    // line in order (the server reads all before it sees the end), or with a
    // reset when bytes are still queued. Does not emit lost.
    virtual Closed close(int flushMs) = 0;
    virtual bool isOpen() const = 0;
    // New settings for the open line (a raw TCP line keeps the server's).
    virtual void apply(const LineParams& params) = 0;

    virtual bool write(const QByteArray& bytes) = 0;
    // Bytes written that have not left the machine yet: in the tool's own
    // buffer, in a serial driver's queue, or not acknowledged by the server's TCP.
    virtual qint64 queuedBytes() = 0;
    // Waits until every byte written has left, at most ms (less when the line
    // goes away or the cancel flag rises). Returns the bytes still queued.
    qint64 drain(int ms);
    // Takes in what the system holds, waiting at most ms for something new.
    virtual void takeWaiting(int ms) = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray read(qint64 maxBytes) = 0;
    // Received bytes dropped so far because MaxHeld were waiting.
    qint64 droppedBytes() const { return m_dropped; }

    // What the line is and who sets it, for the traffic log.
    virtual LineDescription description() const = 0;
    // The serial device underneath, when it is one.
    virtual QSerialPort* serialDevice() { return nullptr; }

signals:
    void readyRead();
    // The open line went away (an adapter pulled, a server gone); it is closed now.
    void lost(const winscreen::PortLoss& loss);

protected:
    // Moves what the tool holds towards the line and waits at most ms for
    // it to go (the drain's step).
    virtual void pushOut(int ms) = 0;
    // Received bytes that did not fit under MaxHeld.
    void countDropped(qint64 bytes) { m_dropped += bytes; }

private:
    const std::atomic<bool>* m_cancel = nullptr;
    qint64 m_dropped = 0;
};

// The transport a port name calls for, closed.
std::unique_ptr<LineTransport> makeTransport(const QString& portName);
// A network serial server's transport: raw TCP, or Telnet with the COM-PORT
// option.
enum class TcpProtocol { Raw, Telnet };
std::unique_ptr<LineTransport> makeTcpTransport(TcpProtocol protocol);
// A connection already made (a socket's descriptor, taken over; a socket
// pair in the tests) as such a line: the protocol's opening said and its
// answers waited for as on connecting.
struct AdoptedLine {
    std::unique_ptr<LineTransport> transport;
    PortOpenResult opened;
};
AdoptedLine adoptConnection(int fd, TcpProtocol protocol, const QString& name,
                            const LineParams& params);

} // namespace winscreen
