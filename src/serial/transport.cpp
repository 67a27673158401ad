/*
 * Reads a port name to choose between a network line and a serial device, and implements the
 * device line on top of QSerialPort. Opening takes the port exclusively before any setting is
 * applied, and an error that means the device is gone closes the port and then emits lost. Closing
 * goes through drain(), which is shared by the transports and repeats queuedBytes() and pushOut()
 * until nothing is left, time is up or the cancel flag rises.
 */
#include "serial/transport.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#include <termios.h>
#endif

namespace winscreen {

namespace {

const QLatin1String TcpScheme("tcp://");
const QLatin1String Rfc2217Scheme("rfc2217://");

// A serial device: Qt's serial port with the tool's exclusive lock.
class DeviceTransport : public LineTransport {
public:
    DeviceTransport() {
        connect(&m_port, &QSerialPort::readyRead, this, &LineTransport::readyRead);
        connect(&m_port, &QSerialPort::errorOccurred, this,
                [this](QSerialPort::SerialPortError error) {
                    // A device that is gone fails every read and write from then on;
                    // left open it would fail forever.
                    const bool gone = error == QSerialPort::ResourceError ||
                                      error == QSerialPort::ReadError ||
                                      error == QSerialPort::WriteError;
                    // Other errors, such as the timeout of a wait that brought nothing, leave the
                    // line open. Errors on a port that is not open are passed over too, so one
                    // loss is not announced twice.
                    if (!gone || !m_port.isOpen()) return;
                    const PortLoss loss = portLossOf(error, portDeviceExists(m_port.portName()));
                    // What came before it went is read first.
                    if (m_port.bytesAvailable() > 0) emit readyRead();
                    // Closed before lost is emitted, so a receiver already finds isOpen() false
                    // and may open the port again.
                    m_port.close();
                    m_port.clearError();
                    emit lost(loss);
                });
    }

    PortOpenResult open(const QString& portName, const LineParams& params) override {
        m_port.setPortName(portName);
        if (const PortOpenResult opened = openExclusive(m_port, QIODevice::ReadWrite); !opened.ok())
            return opened;
        // Data and stop bits are set here alone; baud rate and parity go through apply(), which
        // also serves later changes on the open line.
        m_port.setDataBits(params.dataBits);
        m_port.setStopBits(params.stopBits);
        apply(params);
        return {};
    }
    void holdAsComponent() override {
        m_port.setFlowControl(QSerialPort::NoFlowControl);
        // Pseudo-terminals have no modem lines and refuse this; that is no
        // reason to refuse the port.
        m_port.setDataTerminalReady(false);
        m_port.setRequestToSend(false);
        m_port.clearError();
        m_port.clear(QSerialPort::Input);
    }
    Closed close(int flushMs) override {
        Closed closed;
        if (!m_port.isOpen()) return closed;
        // With flushMs 0 the drain only counts what is queued and does not wait.
        closed.neverLeft = drain(flushMs);
        if (closed.neverLeft > 0)
            m_port.clear(QSerialPort::Output); // a driver would hold the close until they left
        m_port.close();
        m_port.clearError();
        return closed;
    }
    bool isOpen() const override { return m_port.isOpen(); }
    void apply(const LineParams& params) override {
        m_port.setBaudRate(params.baudRate);
        m_port.setParity(params.parity);
        m_port.clearError();
    }
    // True means that the port's buffer took every byte, not that they have left; queuedBytes()
    // tells that. An error returns -1 and so gives false.
    bool write(const QByteArray& bytes) override { return m_port.write(bytes) == bytes.size(); }
    qint64 queuedBytes() override {
        if (!m_port.isOpen()) return 0;
        qint64 queued = m_port.bytesToWrite();
#ifdef Q_OS_UNIX
        // The driver's output queue: the bytes written that the line has not
        // taken yet (what tcdrain waits for; a pseudo-terminal has none).
        int inDriver = 0;
        // Added to Qt's own buffer: 100 bytes there and 40 in the driver make 140. When the call
        // fails, only Qt's count is used.
        if (::ioctl(int(m_port.handle()), TIOCOUTQ, &inDriver) == 0 && inDriver > 0)
            queued += inDriver;
#endif
        return queued;
    }
    void takeWaiting(int ms) override {
        m_port.waitForReadyRead(ms);
    }
    qint64 bytesAvailable() const override {
        return m_port.bytesAvailable();
    }
    QByteArray read(qint64 maxBytes) override {
        return m_port.read(maxBytes);
    }
    LineDescription description() const override {
        return {LineDescription::Kind::SerialDevice, m_port.portName(), {}, 0};
    }
    QSerialPort* serialDevice() override {
        return &m_port;
    }

protected:
    void pushOut(int ms) override {
        // Once Qt's buffer is empty only the driver's queue can remain, and no signal tells when
        // that empties, so the drain polls it with short sleeps: 20 ms asked for becomes 5, and 3
        // stays 3.
        if (m_port.bytesToWrite() > 0)
            m_port.waitForBytesWritten(ms);
        else
            QThread::msleep(ulong(std::clamp(ms, 1, 5)));
    }

private:
    QSerialPort m_port;
};

} // namespace

qint64 LineTransport::drain(int ms) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const qint64 left = isOpen() ? queuedBytes() : 0;
        const qint64 remaining = ms - clock.elapsed();
        // The count is taken before the time is checked, so even a drain of 0 ms returns a true
        // figure. A line that closed during a step counts as empty.
        if (left == 0 || cancelled() || remaining <= 0) return left;
        // Short steps let the cancel flag be seen soon: a drain of 50 ms waits at most 20, 20 and
        // then about 10.
        pushOut(int(std::min<qint64>(remaining, 20)));
    }
}

LineKind lineKindOf(const QString& portName) {
    if (portName.startsWith(TcpScheme, Qt::CaseInsensitive)) return LineKind::RawTcp;
    if (portName.startsWith(Rfc2217Scheme, Qt::CaseInsensitive)) return LineKind::Rfc2217;
    return LineKind::Device;
}

std::optional<NetworkAddress> networkAddressOf(const QString& portName) {
    const LineKind kind = lineKindOf(portName);
    if (kind == LineKind::Device) return std::nullopt;
    const QString rest =
        portName.mid(kind == LineKind::RawTcp ? TcpScheme.size() : Rfc2217Scheme.size());
    // The last colon is the one before the port, as an IPv6 host has colons of its own:
    // "[::1]:4001" splits into "[::1]" and "4001", and the brackets then come off. A colon at 0
    // means an empty host.
    const qsizetype colon = rest.lastIndexOf(u':');
    if (colon <= 0) return std::nullopt;
    QString host = rest.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    else if (host.contains(u':'))
        return std::nullopt; // an IPv6 address needs its brackets
    // The port in plain digits, 1-65535: no sign, blank or leading zero.
    const QString digits = rest.mid(colon + 1);
    // At most five digits keeps toUInt() from overflowing; "99999" still passes here and falls to
    // the 65535 bound below.
    const bool plain =
        !digits.isEmpty() && digits.size() <= 5 && digits.front() != u'0' &&
        std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    const uint port = plain ? digits.toUInt() : 0;
    // The host is checked again because "[]" is empty once its brackets are removed.
    if (host.isEmpty() || port == 0 || port > 65535 || host.contains(u'/') || host.contains(u' '))
        return std::nullopt;
    return NetworkAddress{host, quint16(port)};
}

std::unique_ptr<LineTransport> makeTransport(const QString& portName) {
    switch (lineKindOf(portName)) {
    case LineKind::RawTcp:
        return makeTcpTransport(TcpProtocol::Raw);
    case LineKind::Rfc2217:
        return makeTcpTransport(TcpProtocol::Telnet);
    case LineKind::Device:
        break;
    }
    return std::make_unique<DeviceTransport>();
}

} // namespace winscreen
