#include "sim/line.h"

#include "serial/portopen.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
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
    m_slavePath = QString::fromLocal8Bit(name);
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PtyLine::readMaster);
}

PtyLine::~PtyLine() {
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

void PtyLine::write(const QByteArray& bytes) {
    if (m_master < 0)
        return;
    if (m_outgoing.size() - m_sent + bytes.size() > MaxOutgoing) {
        m_dropped += bytes.size();
        return;
    }
    m_outgoing.remove(0, m_sent);
    m_sent = 0;
    m_outgoing += bytes;
    if (!m_paced) {
        flush();
        return;
    }
    if (!m_pace) {
        m_pace = new QTimer(this);
        m_pace->setTimerType(Qt::PreciseTimer);
        m_pace->setInterval(1);
        connect(m_pace, &QTimer::timeout, this, &PtyLine::pace);
    }
    if (!m_pace->isActive()) {
        m_paceClock.start();
        m_pacedSent = 0;
        m_pace->start();
    }
    pace();
}

void PtyLine::pace() {
    // The bytes whose time has come since the burst began (the first at once).
    const qint64 due = m_paceClock.nsecsElapsed() / NanosecondsPerByte + 1 - m_pacedSent;
    const qsizetype before = m_outgoing.size() - m_sent;
    if (due > 0 && before > 0) {
        flush(qsizetype(due));
        m_pacedSent += before - (m_outgoing.size() - m_sent);
    }
    if (m_outgoing.size() - m_sent <= 0 && m_pace)
        m_pace->stop();
}

void PtyLine::flush(qsizetype maxBytes) {
    // Writes what the line takes now (up to maxBytes); the rest waits for the
    // line to be writable again instead of spinning on a full queue.
    qsizetype budget = maxBytes < 0 ? m_outgoing.size() : maxBytes;
    while (m_master >= 0 && m_sent < m_outgoing.size() && budget > 0) {
        const ssize_t n = ::write(m_master, m_outgoing.constData() + m_sent,
                                  size_t(std::min<qsizetype>(budget, m_outgoing.size() - m_sent)));
        if (n > 0) {
            m_sent += n;
            budget -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            if (!m_writable) {
                m_writable = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
                connect(m_writable, &QSocketNotifier::activated, this, [this] { m_paced ? pace() : flush(); });
            }
            m_writable->setEnabled(true);
            return;
        }
        m_dropped += m_outgoing.size() - m_sent; // the line is gone
        m_sent = m_outgoing.size();
        break;
    }
    if (m_sent < m_outgoing.size())
        return; // paced: the rest when its time comes
    m_outgoing.clear();
    m_sent = 0;
    if (m_writable)
        m_writable->setEnabled(false);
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
}

} // namespace winscreen::sim
