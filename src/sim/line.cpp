#include "sim/line.h"

#include "serial/portopen.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace winscreen::sim {

PtyLine::PtyLine(QObject* parent)
    : SimLine(parent) {
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    termios tio{};
    tcgetattr(m_slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(m_slave, TCSANOW, &tio);
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // A program started from here must not hold the line up after it closes.
    fcntl(m_master, F_SETFD, FD_CLOEXEC);
    fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    m_slavePath = QString::fromLocal8Bit(name);
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PtyLine::readMaster);
    m_thread = std::thread([this] { writer(); });
}

PtyLine::~PtyLine() {
    if (m_thread.joinable()) {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

void PtyLine::readMaster() {
    QByteArray bytes;
    char buf[4096];
    while (bytes.size() < ReadChunk) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            bytes.append(buf, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    if (!bytes.isEmpty())
        emit received(bytes);
}

void PtyLine::write(const QByteArray& bytes, int pauseMs) {
    if (m_master < 0 || bytes.isEmpty())
        return;
    {
        const std::lock_guard lock(m_mutex);
        if (m_waiting + bytes.size() > MaxOutgoing) {
            m_dropped += bytes.size();
            return;
        }
        m_waiting += bytes.size();
        m_queue.push_back({bytes, std::chrono::steady_clock::now(), std::max(pauseMs, 0)});
    }
    m_wake.notify_one();
}

void PtyLine::writer() {
    using namespace std::chrono;
    const nanoseconds perByte(NanosecondsPerByte);
    steady_clock::time_point lineFree{}; // when the bytes written so far are done
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        const Chunk chunk = m_queue.front();
        m_queue.pop_front();
        // The chunk begins after its pause, or when this thread gets to it if
        // that is later; from there each byte has its own time.
        const steady_clock::time_point begin = std::max(chunk.queued, lineFree) + milliseconds(chunk.pauseMs);
        if (m_wake.wait_until(lock, begin, [this] { return m_stop; }))
            return;
        const steady_clock::time_point start = std::max(begin, steady_clock::now());
        const bool paced = m_paced;
        // Paced, a byte goes out one byte's time after the one before it, as
        // from a UART: a writer that woke late shifts the rest, never sends
        // them faster than the line could.
        steady_clock::time_point next = start;
        qsizetype done = 0;
        bool ok = true;
        while (ok && done < chunk.bytes.size()) {
            if (m_wake.wait_until(lock, next, [this] { return m_stop; }))
                return;
            const qsizetype count = paced ? 1 : chunk.bytes.size() - done;
            lock.unlock();
            ok = writeOut(chunk.bytes.constData() + done, count);
            lock.lock();
            done += count;
            next = std::max(next, steady_clock::now()) + (paced ? duration_cast<steady_clock::duration>(perByte)
                                                                 : steady_clock::duration::zero());
        }
        m_waiting -= chunk.bytes.size();
        lineFree = std::max(next, steady_clock::now());
    }
}

bool PtyLine::writeOut(const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(m_master, data, size_t(size));
        if (n > 0) {
            data += n;
            size -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            // Nobody reads the line: wait for room, looking now and then
            // whether the line is being closed.
            pollfd p{m_master, POLLOUT, 0};
            ::poll(&p, 1, 50);
            const std::lock_guard lock(m_mutex);
            if (m_stop)
                return false;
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
    m_openFault = portFaultText(port, opened);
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
    m_lastDue = at;
    m_due.push_back({bytes, at});
    writeDue();
}

void SerialLine::writeDue() {
    while (!m_due.empty() && m_due.front().at <= m_clock.elapsed()) {
        m_port.write(m_due.front().bytes);
        m_due.pop_front();
    }
    if (!m_due.empty())
        m_dueTimer.start(int(m_due.front().at - m_clock.elapsed()) + 1);
}

} // namespace winscreen::sim
