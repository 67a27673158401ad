#include "serial/transport.h"

#include "serial/telnet.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

namespace winscreen {

namespace {

const QLatin1String TcpScheme("tcp://");
const QLatin1String Rfc2217Scheme("rfc2217://");

// A serial device: Qt's serial port with the tool's exclusive lock.
class DeviceTransport : public LineTransport {
public:
    DeviceTransport() {
        connect(&m_port, &QSerialPort::readyRead, this, &LineTransport::readyRead);
        connect(&m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
            // A device that is gone fails every read and write from then on;
            // left open it would fail forever.
            const bool gone = error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                              error == QSerialPort::WriteError;
            if (!gone || !m_port.isOpen())
                return;
            const PortLoss loss = portLossOf(error, portDeviceExists(m_port.portName()));
            m_port.close();
            m_port.clearError();
            emit lost(loss);
        });
    }

    PortOpenResult open(const QString& portName, const LineParams& params, Wait) override {
        m_port.setPortName(portName);
        if (const PortOpenResult opened = openExclusive(m_port, QIODevice::ReadWrite); !opened.ok())
            return opened;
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
    void close(int flushMs) override {
        if (!m_port.isOpen())
            return;
        while (m_port.bytesToWrite() > 0 && m_port.waitForBytesWritten(flushMs)) {
        }
        m_port.close();
        m_port.clearError();
    }
    bool isOpen() const override { return m_port.isOpen(); }
    void apply(const LineParams& params) override {
        m_port.setBaudRate(params.baudRate);
        m_port.setParity(params.parity);
        m_port.clearError();
    }
    bool write(const QByteArray& bytes) override { return m_port.write(bytes) == bytes.size(); }
    qint64 bytesToWrite() const override { return m_port.bytesToWrite(); }
    bool waitForBytesWritten(int ms) override { return m_port.waitForBytesWritten(ms); }
    void takeWaiting(int ms) override { m_port.waitForReadyRead(ms); }
    qint64 bytesAvailable() const override { return m_port.bytesAvailable(); }
    QByteArray read(qint64 maxBytes) override { return m_port.read(maxBytes); }
    QString description() const override { return LineTransport::tr("serial device %1").arg(m_port.portName()); }
    QSerialPort* serialDevice() override { return &m_port; }

private:
    QSerialPort m_port;
};

PortFault faultOfSocket(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return PortFault::Refused;
    case QAbstractSocket::HostNotFoundError:
        return PortFault::NoHost;
    case QAbstractSocket::NetworkError:
        return PortFault::Unreachable;
    case QAbstractSocket::SocketTimeoutError:
        return PortFault::TimedOut;
    default:
        return PortFault::Other;
    }
}

// A network serial server: raw TCP, or Telnet with the COM-PORT option.
class TcpTransport : public LineTransport {
public:
    explicit TcpTransport(bool telnet)
        : m_telnet(telnet) {
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] {
            takeIn();
            if (!m_held.isEmpty())
                emit readyRead();
        });
        connect(&m_socket, &QTcpSocket::disconnected, this, [this] { goneWith({PortLoss::ServerClosed, {}}); });
        connect(&m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error == QAbstractSocket::RemoteHostClosedError)
                goneWith({PortLoss::ServerClosed, {}});
            else if (error != QAbstractSocket::SocketTimeoutError)
                goneWith({PortLoss::NetworkFailed, m_socket.errorString()});
        });
    }

    PortOpenResult open(const QString& portName, const LineParams& params, Wait wait) override {
        const std::optional<NetworkAddress> address = networkAddressOf(portName);
        if (!address)
            return {PortFault::BadAddress, {}};
        m_name = portName;
        m_held.clear();
        m_decoder = telnet::Decoder();
        QElapsedTimer clock;
        clock.start();
        m_socket.connectToHost(address->host, address->port);
        const bool connected = wait == Wait::Block ? m_socket.waitForConnected(ConnectMs)
                                                   : waitDrawing(ConnectMs, [this] {
                                                         return m_socket.state() == QAbstractSocket::ConnectedState ||
                                                                m_socket.state() == QAbstractSocket::UnconnectedState;
                                                     }) && m_socket.state() == QAbstractSocket::ConnectedState;
        if (!connected) {
            const QAbstractSocket::SocketError error = m_socket.state() == QAbstractSocket::ConnectedState
                                                           ? QAbstractSocket::UnknownSocketError
                                                           : m_socket.error();
            const QString detail = m_socket.errorString();
            m_socket.abort();
            // Still connecting when the time ran out: the server never answered.
            const PortFault fault = error == QAbstractSocket::UnknownSocketError ? PortFault::TimedOut : faultOfSocket(error);
            return {fault, detail};
        }
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        m_open = true;
        if (m_telnet) {
            m_socket.write(telnet::greeting());
            // The server's word on the COM-PORT option, within what is left of
            // the connect time and a second at most.
            const int left = int(std::clamp<qint64>(ConnectMs - clock.elapsed(), 100, 1000));
            const auto answered = [this] { return !m_open || m_decoder.comPort() != telnet::ComPortState::Asked; };
            if (wait == Wait::Block) {
                QElapsedTimer w;
                w.start();
                while (!answered() && w.elapsed() < left && m_socket.waitForReadyRead(int(left - w.elapsed())))
                    takeIn();
            } else {
                waitDrawing(left, answered);
            }
            if (!m_open)
                return {PortFault::Dropped, {}};
            apply(params);
        }
        return {};
    }

    void holdAsComponent() override {
        if (m_telnet && m_decoder.comPort() == telnet::ComPortState::Accepted)
            m_socket.write(telnet::modemControl()); // not waited for: a server may never acknowledge these
    }

    void close(int flushMs) override {
        if (!m_open)
            return;
        while (m_socket.bytesToWrite() > 0 && m_socket.waitForBytesWritten(flushMs)) {
        }
        m_open = false;
        // An orderly close: the server reads what was sent before it sees the
        // end. Aborting at once sends a reset, and a server that has not read
        // the last frame yet loses it (ser2net on a busy machine did).
        m_socket.disconnectFromHost();
        if (m_socket.state() != QAbstractSocket::UnconnectedState && !m_socket.waitForDisconnected(flushMs))
            m_socket.abort();
        m_held.clear();
    }
    bool isOpen() const override { return m_open; }

    void apply(const LineParams& params) override {
        m_params = params;
        if (m_open && m_telnet && m_decoder.comPort() != telnet::ComPortState::Refused)
            m_socket.write(telnet::lineSettings(params.baudRate, params.dataBits, params.parity, params.stopBits));
    }

    bool write(const QByteArray& bytes) override {
        if (!m_open)
            return false;
        const QByteArray out = m_telnet ? telnet::escaped(bytes) : bytes;
        return m_socket.write(out) == out.size();
    }
    qint64 bytesToWrite() const override { return m_open ? m_socket.bytesToWrite() : 0; }
    bool waitForBytesWritten(int ms) override { return m_open && m_socket.waitForBytesWritten(ms); }
    void takeWaiting(int ms) override {
        if (!m_open)
            return;
        if (m_socket.bytesAvailable() == 0)
            m_socket.waitForReadyRead(ms);
        takeIn();
    }
    qint64 bytesAvailable() const override { return m_held.size(); }
    QByteArray read(qint64 maxBytes) override {
        const QByteArray out = m_held.left(maxBytes);
        m_held.remove(0, out.size());
        return out;
    }

    QString description() const override {
        if (!m_telnet)
            return LineTransport::tr("%1: raw TCP; the line's speed and parity are the server's, the tool cannot set them").arg(m_name);
        switch (m_decoder.comPort()) {
        case telnet::ComPortState::Accepted:
            return LineTransport::tr("%1: RFC 2217; the tool sets the line to %2 baud").arg(m_name).arg(m_params.baudRate);
        case telnet::ComPortState::Refused:
            return LineTransport::tr("%1: Telnet; the server refused the COM-PORT option, the line's settings are the server's").arg(m_name);
        case telnet::ComPortState::Asked:
            break;
        }
        return LineTransport::tr("%1: RFC 2217; the server did not answer the COM-PORT option, the settings were sent anyway").arg(m_name);
    }

private:
    void takeIn() {
        if (!m_socket.isOpen())
            return; // gone while waiting
        const QByteArray bytes = m_socket.readAll();
        if (bytes.isEmpty())
            return;
        QByteArray data = bytes;
        if (m_telnet) {
            QByteArray answers;
            data = m_decoder.decode(bytes, answers);
            if (!answers.isEmpty() && m_open)
                m_socket.write(answers);
        }
        m_held += data.left(std::max<qsizetype>(0, MaxHeld - m_held.size()));
    }

    void goneWith(const PortLoss& loss) {
        if (!m_open)
            return;
        m_open = false;
        m_socket.abort();
        m_held.clear();
        emit lost(loss);
    }

    // Runs an event loop of its own, without input events, until done() or ms.
    template <class Done> bool waitDrawing(int ms, Done done) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        auto check = [&] {
            if (done())
                loop.quit();
        };
        const auto a = connect(&m_socket, &QTcpSocket::stateChanged, &loop, check);
        const auto b = connect(&m_socket, &QTcpSocket::readyRead, &loop, [&] {
            takeIn();
            check();
        });
        timer.start(ms);
        if (!done())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        disconnect(a);
        disconnect(b);
        return done();
    }

    bool m_telnet;
    bool m_open = false;
    QString m_name;
    QTcpSocket m_socket;
    telnet::Decoder m_decoder;
    QByteArray m_held;
    LineParams m_params;
};

} // namespace

LineKind lineKindOf(const QString& portName) {
    if (portName.startsWith(TcpScheme, Qt::CaseInsensitive))
        return LineKind::RawTcp;
    if (portName.startsWith(Rfc2217Scheme, Qt::CaseInsensitive))
        return LineKind::Rfc2217;
    return LineKind::Device;
}

std::optional<NetworkAddress> networkAddressOf(const QString& portName) {
    const LineKind kind = lineKindOf(portName);
    if (kind == LineKind::Device)
        return std::nullopt;
    const QString rest = portName.mid(kind == LineKind::RawTcp ? TcpScheme.size() : Rfc2217Scheme.size());
    const qsizetype colon = rest.lastIndexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    QString host = rest.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    else if (host.contains(u':'))
        return std::nullopt; // an IPv6 address needs its brackets
    bool ok = false;
    const uint port = rest.mid(colon + 1).toUInt(&ok, 10);
    if (host.isEmpty() || !ok || port == 0 || port > 65535 || host.contains(u'/') || host.contains(u' '))
        return std::nullopt;
    return NetworkAddress{host, quint16(port)};
}

std::unique_ptr<LineTransport> makeTransport(const QString& portName) {
    switch (lineKindOf(portName)) {
    case LineKind::RawTcp:
        return std::make_unique<TcpTransport>(false);
    case LineKind::Rfc2217:
        return std::make_unique<TcpTransport>(true);
    case LineKind::Device:
        break;
    }
    return std::make_unique<DeviceTransport>();
}

} // namespace winscreen
