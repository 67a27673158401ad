// A network serial server over TCP on the system's own socket, the protocol
// on the connection (raw, or Telnet with the COM-PORT option) a LineFilter
// over it. The socket is the system's because the tool needs what a socket
// library hides: whether the server's TCP has acknowledged the bytes written
// (the socket's send queue), whether the server closed the connection in
// order or reset it (and so threw away what it had not read), and waits
// that a signal can end.
//
// Linux only: the send queue is read with SIOCOUTQ. A Windows build needs,
// in a tcptransport_win.cpp of its own: Winsock started (WSAStartup), the
// socket non-blocking (ioctlsocket FIONBIO), the unacknowledged bytes from
// SIO_TCP_INFO (TCP_INFO_v0::BytesInFlight, Windows 10 1703 and later; none
// before: the drain then ends when the tool's own buffer is empty), errors
// from WSAGetLastError (WSAECONNRESET, WSAECONNREFUSED, WSAETIMEDOUT ...),
// closesocket for close, and WSAPoll for poll. Until then Windows builds
// tcptransport_none.cpp, which refuses network lines saying so.

#include "base/systemerror.h"
#include "serial/hostlookup.h"
#include "serial/linefilter.h"
#include "serial/transport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace winscreen {

namespace {

// The last bytes a server sent, kept to quote it when it closes the connection.
constexpr qsizetype LastWordsKept = 160;

PortFault faultOfErrno(int error) {
    switch (error) {
    case ECONNREFUSED:
        return PortFault::Refused;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
        return PortFault::Unreachable;
    case ETIMEDOUT:
        return PortFault::TimedOut;
    default:
        return PortFault::Other;
    }
}

QString errnoText(int error) {
    return systemErrorText(error);
}

class TcpTransport : public LineTransport {
public:
    // The filter for each connection (a fresh one a connection).
    explicit TcpTransport(std::function<std::unique_ptr<LineFilter>()> filterFactory)
        : m_filterFactory(std::move(filterFactory))
        , m_filter(m_filterFactory()) {}
    ~TcpTransport() override { dropSocket(); }

    // Takes over a socket already connected, and says and waits for the
    // opening as on connecting.
    PortOpenResult adopt(int fd, const QString& name, const LineParams& params) {
        dropSocket();
        begin(name, params);
        m_fd = fd;
        QElapsedTimer clock;
        clock.start();
        return opened(clock);
    }

    PortOpenResult open(const QString& portName, const LineParams& params) override {
        dropSocket();
        const std::optional<NetworkAddress> address = networkAddressOf(portName);
        if (!address) return {PortFault::BadAddress, {}};
        begin(portName, params);
        QElapsedTimer clock;
        clock.start();

        QList<NetAddress> addresses;
        if (const NetAddress literal(address->host); !literal.isNull()) {
            addresses << literal;
        } else {
            const PortOpenResult looked = lookUp(address->host, clock, addresses);
            if (!looked.ok()) return looked;
        }
        PortOpenResult connected{PortFault::TimedOut, {}};
        for (const NetAddress& host : addresses) {
            connected = connectTo(host, address->port, clock);
            if (connected.ok() || connected.fault == PortFault::Interrupted ||
                clock.elapsed() >= ConnectMs)
                break;
        }
        if (!connected.ok()) return connected;

        return opened(clock);
    }

    void holdAsComponent() override {
        if (const QByteArray holding = m_filter->holding(); !holding.isEmpty()) queue(holding);
    }

    Closed close(int flushMs) override {
        Closed closed;
        if (!m_open) {
            dropSocket();
            return closed;
        }
        closed.neverLeft = drain(flushMs);
        if (!m_open) { // lost meanwhile, and told so
            closed.neverLeft = 0;
            dropSocket();
            return closed;
        }
        m_open = false;
        m_reader.reset();
        m_writer.reset();
        if (closed.neverLeft > 0 || cancelled()) {
            // Bytes the server has not taken would hold an orderly close for
            // as long as the server takes nothing: the connection is reset.
            const linger reset{1, 0};
            ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            dropSocket();
            return closed;
        }
        // In order: the server reads everything before it sees the end, and
        // its own end (or a reset, when it had stopped reading) says whether
        // it took what it was sent.
        ::shutdown(m_fd, SHUT_WR);
        QElapsedTimer clock;
        clock.start();
        const int handshakeMs = std::min(flushMs, CloseHandshakeMs);
        while (clock.elapsed() < handshakeMs && !cancelled()) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char scratch[1024];
            const ssize_t n = ::recv(m_fd, scratch, sizeof scratch, 0);
            if (n > 0) {
                keepLastWords(QByteArray(scratch, n));
                continue;
            }
            if (n == 0) break; // the server's end: all it was sent, it read
            if (errno == EINTR || errno == EAGAIN) continue;
            closed.loss = lossOf(errno);
            break;
        }
        dropSocket();
        return closed;
    }
    bool isOpen() const override { return m_open; }

    void apply(const LineParams& params) override {
        m_params = params;
        if (!m_open) return;
        if (const QByteArray settings = m_filter->settings(params); !settings.isEmpty())
            queue(settings);
    }

    bool write(const QByteArray& bytes) override {
        if (!m_open) return false;
        queue(m_filter->outgoing(bytes));
        return m_open;
    }

    qint64 queuedBytes() override {
        if (!m_open) return 0;
        int unacknowledged = 0;
        if (::ioctl(m_fd, SIOCOUTQ, &unacknowledged) != 0) unacknowledged = 0;
        return m_out.size() + unacknowledged;
    }

    void takeWaiting(int ms) override {
        if (!m_open) return;
        pollfd p{m_fd, POLLIN, 0};
        if (m_held.isEmpty() && ms > 0) ::poll(&p, 1, ms);
        takeIn();
    }
    qint64 bytesAvailable() const override { return m_held.size(); }
    QByteArray read(qint64 maxBytes) override {
        const QByteArray out = m_held.left(maxBytes);
        m_held.remove(0, out.size());
        return out;
    }

    LineDescription description() const override { return m_filter->description(m_name, m_params); }

protected:
    void pushOut(int ms) override {
        if (!m_open) return;
        // Reads too: a server that goes away shows while the bytes wait.
        pollfd p{m_fd, short(POLLIN | (m_out.isEmpty() ? 0 : POLLOUT)), 0};
        if (::poll(&p, 1, std::min(ms, m_out.isEmpty() ? 5 : ms)) <= 0) return;
        if (p.revents & POLLOUT) sendSome();
        if (m_open && (p.revents & (POLLIN | POLLHUP | POLLERR))) takeIn();
    }

private:
    void begin(const QString& name, const LineParams& params) {
        m_name = name;
        m_held.clear();
        m_lastWords.clear();
        m_out.clear();
        m_filter = m_filterFactory();
        m_params = params;
        m_loss.reset();
    }

    // The connection is up: watched both ways, the protocol's opening said
    // and the server's answers waited for (within what is left of the
    // connect time, a second at most each), then the line's settings.
    PortOpenResult opened(const QElapsedTimer& clock) {
        m_open = true;
        m_reader = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        connect(m_reader.get(), &QSocketNotifier::activated, this, [this] { takeIn(); });
        m_writer = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Write);
        m_writer->setEnabled(false);
        connect(m_writer.get(), &QSocketNotifier::activated, this, [this] { sendSome(); });
        const auto answered = [this] { return !m_open || m_filter->settled(); };
        if (const QByteArray opening = m_filter->opening(); !opening.isEmpty()) {
            queue(opening);
            waitUntil(leftOf(clock), answered);
            if (!m_open) return droppedWhileOpening();
            if (cancelled()) {
                dropSocket();
                return {PortFault::Interrupted, {}};
            }
        }
        apply(m_params);
        waitUntil(leftOf(clock), answered);
        if (!m_open) return droppedWhileOpening();
        return {};
    }

    int leftOf(const QElapsedTimer& clock) const {
        return int(std::clamp<qint64>(ConnectMs - clock.elapsed(), 0, 1000));
    }

    // Runs an event loop of its own, without input events, until done(),
    // ms, or the cancel flag.
    template <class Done> bool waitUntil(int ms, Done done) {
        QEventLoop loop;
        QTimer deadline, tick;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(&tick, &QTimer::timeout, &loop, [&] {
            if (done() || cancelled()) loop.quit();
        });
        m_waiting = &loop;
        m_waitDone = [&] { return done(); };
        deadline.start(std::max(ms, 0));
        tick.start(20);
        if (!done() && !cancelled() && ms > 0) loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_waiting = nullptr;
        m_waitDone = {};
        return done();
    }
    void checkWait() {
        if (m_waiting && m_waitDone && m_waitDone()) m_waiting->quit();
    }

    // The server's name, within the connect time.
    PortOpenResult lookUp(const QString& host, const QElapsedTimer& clock,
                          QList<NetAddress>& addresses) {
        const HostLookup lookup(host);
        waitUntil(int(std::max<qint64>(ConnectMs - clock.elapsed(), 0)),
                  [&] { return lookup.status() != HostLookup::Status::Pending; });
        switch (lookup.status()) {
        case HostLookup::Status::Pending:
            return {cancelled() ? PortFault::Interrupted : PortFault::LookupTimedOut, {}};
        case HostLookup::Status::NoSuchHost:
            return {PortFault::NoHost, {}};
        case HostLookup::Status::Failed:
            return {PortFault::Other, lookup.failure()};
        case HostLookup::Status::Found:
            break;
        }
        addresses = lookup.addresses();
        return {};
    }

    PortOpenResult connectTo(const NetAddress& host, quint16 port, const QElapsedTimer& clock) {
        dropSocket();
        sockaddr_storage to{};
        const socklen_t size = host.toSocketAddress(port, &to);
        m_fd = ::socket(to.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_fd < 0) return {PortFault::Other, errnoText(errno)};
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&to), size) != 0 && errno != EINPROGRESS) {
            const int error = errno;
            dropSocket();
            return {faultOfErrno(error), errnoText(error)};
        }
        // Connected when the socket can be written; its error then says how.
        bool writable = false;
        QSocketNotifier ready(m_fd, QSocketNotifier::Write);
        connect(&ready, &QSocketNotifier::activated, this, [&] {
            writable = true;
            ready.setEnabled(false);
            checkWait();
        });
        waitUntil(int(std::max<qint64>(ConnectMs - clock.elapsed(), 0)), [&] { return writable; });
        if (!writable) {
            dropSocket();
            return {cancelled() ? PortFault::Interrupted : PortFault::TimedOut, {}};
        }
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        if (error != 0) {
            dropSocket();
            return {faultOfErrno(error), errnoText(error)};
        }
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ::setsockopt(m_fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
        return {};
    }

    PortOpenResult droppedWhileOpening() {
        const QString said = m_loss ? m_loss->serverSaid : QString();
        dropSocket();
        return {PortFault::Dropped, said};
    }

    void queue(const QByteArray& bytes) {
        m_out += bytes;
        sendSome();
    }

    void sendSome() {
        while (m_open && !m_out.isEmpty()) {
            const ssize_t n = ::send(m_fd, m_out.constData(), size_t(m_out.size()), MSG_NOSIGNAL);
            if (n > 0) {
                m_out.remove(0, n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            goneWith(lossOf(errno));
            return;
        }
        if (m_writer) m_writer->setEnabled(m_open && !m_out.isEmpty());
    }

    void takeIn() {
        bool any = false;
        std::optional<PortLoss> gone; // told after what came before it
        while (m_open && !gone) {
            char buffer[16 * 1024];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                any = true;
                QByteArray bytes(buffer, n);
                QByteArray answers;
                bytes = m_filter->incoming(bytes, answers);
                keepLastWords(bytes); // before an answer's send can find the connection gone
                if (!answers.isEmpty()) queue(answers);
                if (!m_open) break;
                const qsizetype room = std::max<qsizetype>(0, MaxHeld - m_held.size());
                if (bytes.size() > room) countDropped(bytes.size() - room);
                m_held += bytes.left(room);
                continue;
            }
            if (n == 0) {
                gone = PortLoss{PortLoss::ServerClosed, {}, serverTextOf(m_lastWords)};
                break;
            }
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) gone = lossOf(errno);
            break;
        }
        // The last bytes before a close (a reply the server sent and then
        // hung up) are read while the line is still open, then the loss told.
        if (any && !m_held.isEmpty()) emit readyRead();
        if (gone) goneWith(*gone);
        checkWait();
    }

    void keepLastWords(const QByteArray& bytes) {
        m_lastWords += bytes;
        if (m_lastWords.size() > LastWordsKept)
            m_lastWords.remove(0, m_lastWords.size() - LastWordsKept);
    }

    PortLoss lossOf(int error) const {
        if (error == ECONNRESET || error == EPIPE)
            return {PortLoss::Reset, {}, serverTextOf(m_lastWords)};
        return {PortLoss::NetworkFailed, errnoText(error), {}};
    }

    void goneWith(const PortLoss& loss) {
        if (!m_open) return;
        m_open = false;
        m_loss = loss;
        m_reader.reset();
        m_writer.reset();
        m_out.clear();
        m_held.clear();
        checkWait();
        emit lost(loss);
    }

    void dropSocket() {
        m_reader.reset();
        m_writer.reset();
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        m_open = false;
    }

    std::function<std::unique_ptr<LineFilter>()> m_filterFactory;
    std::unique_ptr<LineFilter> m_filter;
    bool m_open = false;
    int m_fd = -1;
    QString m_name;
    std::unique_ptr<QSocketNotifier> m_reader, m_writer;
    QByteArray m_held, m_out, m_lastWords;
    LineParams m_params;
    std::optional<PortLoss> m_loss; // why the open line went away
    QEventLoop* m_waiting = nullptr;
    std::function<bool()> m_waitDone;
};

} // namespace

std::unique_ptr<LineTransport> makeTcpTransport(TcpProtocol protocol) {
    if (protocol == TcpProtocol::Telnet) return std::make_unique<TcpTransport>(makeTelnetFilter);
    return std::make_unique<TcpTransport>([] { return std::make_unique<LineFilter>(); });
}

AdoptedLine adoptConnection(int fd, TcpProtocol protocol, const QString& name,
                            const LineParams& params) {
    auto transport = std::make_unique<TcpTransport>(
        protocol == TcpProtocol::Telnet
            ? std::function<std::unique_ptr<LineFilter>()>(makeTelnetFilter)
            : [] { return std::make_unique<LineFilter>(); });
    const PortOpenResult opened = transport->adopt(fd, name, params);
    return {std::move(transport), opened};
}

} // namespace winscreen
