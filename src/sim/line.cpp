/*
 * Carries a simulated screen's bytes over a pseudo-terminal, a TCP socket or a real serial port.
 * The first two share a base: write() queues a chunk with its pause, one writer thread sends it at
 * the line's pace, and notifiers on the event loop read what comes back and emit it as received.
 * m_mutex guards the queue and the stop flag, m_outMutex the descriptor being written, so the
 * descriptor can be swapped or closed between two writes. The serial line has no thread: a timer
 * hands each chunk to the port when it falls due. The destructors of the first two stop the writer
 * before they close anything.
 */
#include "sim/line.h"
#include "base/systemerror.h"
#include "link/portwords.h"
#include "sim/screenstate.h"

#include "serial/portopen.h"

#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace winscreen::sim {

PacedLine::~PacedLine() {
    stopWriter();
}

void PacedLine::startWriter() {
    m_thread = std::thread([this] { writer(); });
}

// Does nothing when no thread runs, so a derived destructor may call it before the base's does,
// and a line that failed to open may be destroyed.
void PacedLine::stopWriter() {
    if (!m_thread.joinable()) return;
    {
        // The flag is set under the lock: otherwise the writer could test it, miss the
        // notification and then sleep on, and join() would wait with it.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

// Leaves the descriptor it replaces open; closing that one is up to the caller.
void PacedLine::setOutput(int fd, bool socket) {
    const std::lock_guard lock(m_outMutex);
    m_out = fd;
    m_outIsSocket = socket;
}

// Taking m_outMutex waits for a write in progress, so the number cannot be closed, and perhaps
// given to another file, while the writer still uses it.
void PacedLine::closeOutput() {
    const std::lock_guard lock(m_outMutex);
    if (m_out >= 0) ::close(m_out);
    m_out = -1;
}

// Reads what is there and emits it as one piece; false means the other end is gone. The descriptor
// must be non-blocking, or the loop would hang once it is drained. Past ReadChunk it stops, still
// open, and the notifier fires again for the rest, so a flood cannot hold up the event loop.
bool PacedLine::readFrom(int fd) {
    QByteArray bytes;
    char buf[4096];
    bool open = true;
    while (bytes.size() < ReadChunk) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            bytes.append(buf, n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 bytes is the end of the stream and gives false; EAGAIN only means drained.
        open = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EIO);
        break;
    }
    if (!bytes.isEmpty()) emit received(bytes);
    return open;
}

PtyLine::PtyLine(QObject* parent)
    : PacedLine(parent) {
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    termios tio{};
    tcgetattr(m_slave, &tio);
    // Raw mode, as the terminal layer would otherwise echo bytes, translate line ends and act on
    // control characters.
    cfmakeraw(&tio);
    tcsetattr(m_slave, TCSANOW, &tio);
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // A program started from here must not hold the line up after it closes.
    fcntl(m_master, F_SETFD, FD_CLOEXEC);
    fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    m_slavePath = QString::fromLocal8Bit(name);
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    // A pty whose other end is closed reads EIO: the tool may open it again.
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readFrom(m_master); });
    setOutput(m_master);
    startWriter();
    watchClients();
}

// Counts the opens and closes of the slave by its path. The line's own m_slave was opened before
// the watch and so is not counted. Without inotify the line still works, only exclusive mode is
// not cleared.
void PtyLine::watchClients() {
    m_clientWatch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_clientWatch < 0) return;
    if (::inotify_add_watch(m_clientWatch, QFile::encodeName(m_slavePath).constData(),
                            IN_OPEN | IN_CLOSE) < 0) {
        ::close(m_clientWatch);
        m_clientWatch = -1;
        return;
    }
    m_clientNotifier = new QSocketNotifier(m_clientWatch, QSocketNotifier::Read, this);
    connect(m_clientNotifier, &QSocketNotifier::activated, this, &PtyLine::takeClientEvents);
}

void PtyLine::takeClientEvents() {
    alignas(inotify_event) char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(m_clientWatch, buffer, sizeof buffer)) > 0) {
        // One read can bring several events, each followed by len bytes of name, so the step is
        // the header plus that length.
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_OPEN) ++m_clients;
            // Held at 0, as a close may come from an opener that was there before the watch.
            if (event->mask & IN_CLOSE) m_clients = std::max(m_clients - 1, 0);
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
    int exclusive = 0;
    // Exclusive mode belongs to the terminal, which m_slave keeps alive after the tool has closed
    // it. Left set, it would make the next open fail with EBUSY.
    if (m_clients == 0 && ::ioctl(m_slave, TIOCGEXCL, &exclusive) == 0 && exclusive) {
        ::ioctl(m_slave, TIOCNXCL);
        emit notice(Sim::tr(
            "the tool's end was closed with the line still exclusive: exclusive mode cleared"));
    }
}

PtyLine::~PtyLine() {
    // The notifier goes quiet before its descriptor is closed, so it never watches a closed
    // number.
    if (m_clientNotifier) m_clientNotifier->setEnabled(false);
    if (m_clientWatch >= 0) ::close(m_clientWatch);
    stopWriter();
    // Only forgets the master, which is closed below; closeOutput() here would close it twice.
    setOutput(-1);
    if (m_slave >= 0) ::close(m_slave);
    if (m_master >= 0) ::close(m_master);
}

TcpLine::TcpLine(const QString& address, quint16 port, QObject* parent)
    : PacedLine(parent) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &where.sin_addr) != 1) {
        m_error = Sim::tr("not an IPv4 address: %1").arg(address);
        return;
    }
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // getsockname() writes the bound address back into where, so with port 0 the path built below
    // names the port the system chose.
    socklen_t length = sizeof where;
    if (m_listener < 0 ||
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(m_listener, 4) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
        m_error = systemErrorText(errno);
        if (m_listener >= 0) ::close(m_listener);
        m_listener = -1;
        return;
    }
    m_path = QStringLiteral("tcp://%1:%2").arg(address).arg(ntohs(where.sin_port));
    m_acceptNotifier = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_acceptNotifier, &QSocketNotifier::activated, this, &TcpLine::accept);
    startWriter();
}

TcpLine::~TcpLine() {
    stopWriter();
    dropClient();
    if (m_listener >= 0) ::close(m_listener);
}

void TcpLine::accept() {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int fd = ::accept4(m_listener, reinterpret_cast<sockaddr*>(&peer), &length,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    const QString from = QStringLiteral("%1:%2").arg(QLatin1String(text)).arg(ntohs(peer.sin_port));
    if (m_client >= 0) {
        // One line, one tool: as a serial server with one device.
        ::close(fd);
        emit notice(Sim::tr("connection from %1 refused: a tool is connected already").arg(from));
        return;
    }
    // Paced bytes are sent one at a time; Nagle's algorithm would hold them back and join them,
    // and the pacing would be lost.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    m_client = fd;
    setOutput(fd, true);
    m_clientNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_clientNotifier, &QSocketNotifier::activated, this, [this] {
        if (!readFrom(m_client)) {
            dropClient();
            emit notice(Sim::tr("the tool closed its connection"));
        }
    });
    emit notice(Sim::tr("connection from %1").arg(from));
}

// The notifier is deleted before the descriptor closes. Until the next accept() the writer finds
// no output and drops what it is given.
void TcpLine::dropClient() {
    if (m_client < 0) return;
    delete m_clientNotifier;
    m_clientNotifier = nullptr;
    closeOutput(); // closes m_client, never under the writer
    m_client = -1;
}

void PacedLine::write(const QByteArray& bytes, int pauseMs) {
    if (bytes.isEmpty()) return;
    {
        const std::lock_guard lock(m_mutex);
        // A chunk is taken whole or dropped whole, so the tool never gets a frame cut short by a
        // full queue. m_waiting also counts the chunk being sent, until its end.
        if (m_waiting + bytes.size() > MaxOutgoing) {
            m_dropped += bytes.size();
            return;
        }
        m_waiting += bytes.size();
        m_queue.push_back({bytes, std::chrono::steady_clock::now(), std::max(pauseMs, 0)});
    }
    m_wake.notify_one();
}

void PacedLine::writer() {
    using namespace std::chrono;
    const nanoseconds perByte(NanosecondsPerByte);
    steady_clock::time_point lineFree{}; // when the bytes written so far are done
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop) return;
        const Chunk chunk = m_queue.front();
        m_queue.pop_front();
        // The chunk begins after its pause, or when this thread gets to it if
        // that is later; from there each byte has its own time.
        const steady_clock::time_point begin =
            std::max(chunk.queued, lineFree) + milliseconds(chunk.pauseMs);
        // Waits out the pause with the lock released, so write() can queue meanwhile; a new chunk
        // wakes the wait but does not end it, only m_stop does. For example, a chunk queued at 0
        // ms with a pause of 5 ms on a line busy until 10 ms begins at 15 ms; queued at 20 ms, it
        // begins at 25 ms.
        if (m_wake.wait_until(lock, begin, [this] { return m_stop; })) return;
        const steady_clock::time_point start = std::max(begin, steady_clock::now());
        // Read once for the chunk, so a change of pacing takes hold with the next one.
        const bool paced = m_paced;
        // Paced, a byte goes out one byte's time after the one before it, as
        // from a UART: a writer that woke late shifts the rest, never sends
        // them faster than the line could.
        steady_clock::time_point next = start;
        qsizetype done = 0;
        bool ok = true;
        while (ok && done < chunk.bytes.size()) {
            if (m_wake.wait_until(lock, next, [this] { return m_stop; })) return;
            const qsizetype count = paced ? 1 : chunk.bytes.size() - done;
            // writeOut() may wait long for room and takes m_mutex itself, so it must be called
            // with the lock released.
            lock.unlock();
            ok = writeOut(chunk.bytes.constData() + done, count);
            lock.lock();
            done += count;
            // With a byte time of 1 ms, a byte due at 10 ms whose write ended at 10.3 ms puts the
            // next at 11.3 ms, not 11 ms.
            next = std::max(next, steady_clock::now()) +
                   (paced ? duration_cast<steady_clock::duration>(perByte)
                          : steady_clock::duration::zero());
        }
        m_waiting -= chunk.bytes.size();
        lineFree = std::max(next, steady_clock::now());
    }
}

// Sends all the bytes or returns false, which ends the chunk. With no output it returns true, so
// the chunk still takes its time on the line while nobody listens.
bool PacedLine::writeOut(const char* data, qsizetype size) {
    const std::lock_guard out(m_outMutex);
    if (m_out < 0) {
        m_dropped += size; // nobody on the line
        return true;
    }
    while (size > 0) {
        // A socket whose peer left must not end the program with SIGPIPE.
        const ssize_t n = m_outIsSocket ? ::send(m_out, data, size_t(size), MSG_NOSIGNAL)
                                        : ::write(m_out, data, size_t(size));
        if (n > 0) {
            data += n;
            size -= n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // Nobody reads the line: wait for room, looking now and then
            // whether the line is being closed.
            pollfd p{m_out, POLLOUT, 0};
            ::poll(&p, 1, 50);
            // m_mutex is taken here while m_outMutex is held, so no code may take them the other
            // way round, or the two threads could block each other for good.
            const std::lock_guard lock(m_mutex);
            if (m_stop) return false;
            continue;
        }
        m_dropped += size; // the line is gone
        return false;
    }
    return true;
}

SerialLine::SerialLine(const QString& port, QObject* parent)
    : SimLine(parent)
    , m_port(this) {
    m_port.setPortName(port);
    const PortOpenResult opened = openExclusive(m_port, QIODevice::ReadWrite);
    m_openFault = portFaultWords(port, opened);
    if (opened.ok()) {
        m_port.setBaudRate(9600);
        m_port.setDataBits(QSerialPort::Data8);
        m_port.setParity(QSerialPort::NoParity);
        m_port.setStopBits(QSerialPort::OneStop);
        m_port.setFlowControl(QSerialPort::NoFlowControl);
    }
    // A real line brings at most 960 bytes a second at 9600 baud.
    connect(&m_port, &QSerialPort::readyRead, this, [this] { emit received(m_port.readAll()); });
    m_clock.start();
    m_dueTimer.setSingleShot(true);
    m_dueTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_dueTimer, &QTimer::timeout, this, &SerialLine::writeDue);
}

// Runs on the event loop. The bound covers both the bytes the port still holds and the chunks not
// yet due.
void SerialLine::write(const QByteArray& bytes, int pauseMs) {
    qsizetype waiting = m_port.bytesToWrite();
    for (const Due& d : m_due)
        waiting += d.bytes.size();
    if (waiting + bytes.size() > MaxOutgoing) {
        m_dropped += bytes.size();
        return;
    }
    // The port's driver paces the bytes; a pause is kept from the moment the
    // bytes before it were handed over.
    const qint64 at = std::max(m_clock.elapsed(), m_lastDue) + std::max(pauseMs, 0);
    // No chunk is due before the one queued ahead of it, so m_due stays sorted and writeDue() need
    // only look at its front. At 100 ms with the last chunk due at 120 ms, a pause of 30 ms makes
    // this one due at 150 ms.
    m_lastDue = at;
    m_due.push_back({bytes, at});
    writeDue();
}

void SerialLine::writeDue() {
    while (!m_due.empty() && m_due.front().at <= m_clock.elapsed()) {
        m_port.write(m_due.front().bytes);
        m_due.pop_front();
    }
    // The clock counts whole milliseconds, so one more is added lest the timer fire just before
    // the chunk is due. Starting a timer that already runs restarts it, so one timer serves the
    // whole queue.
    if (!m_due.empty()) m_dueTimer.start(int(m_due.front().at - m_clock.elapsed()) + 1);
}

} // namespace winscreen::sim
