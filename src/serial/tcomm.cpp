/*
 * Drives a CommWorker that lives in a thread of its own, so that port work stays out of the
 * owner's thread. Opening, closing and draining go through onWorker and wait for the result;
 * writes and line settings are queued and return at once. Received blocks come back through
 * m_deliveries, which takeDeliveries empties in the owner's thread. m_started gates the calls, and
 * m_generation tells a loss of the present connection from one of an earlier start.
 */
#include "serial/tcomm.h"

#include <QEventLoop>
#include <QPointer>

#include <atomic>
#include <memory>

namespace winscreen {

TComm::TComm(QObject* parent)
    : QObject(parent)
    , m_worker(new CommWorker(&m_cancel, &m_deliveries, [this] {
        QMetaObject::invokeMethod(this, &TComm::takeDeliveries, Qt::QueuedConnection);
    })) {
    m_thread.setObjectName(QStringLiteral("ComPort"));
    // The worker has no parent, since Qt moves no object that has one; the thread's finished
    // signal deletes it instead.
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(
        m_worker, &CommWorker::lost, this,
        [this](int generation, const PortLoss& loss) {
            if (generation != m_generation) return; // a late word of an earlier start
            // A loss still queued when the port was closed also ends up here; the next openComm
            // clears it.
            if (!m_started) {
                // Lost while openComm still waits for the open: the open failed.
                m_lostWhileStarting = loss;
                return;
            }
            m_started = false;
            emit portLost(loss);
        },
        Qt::QueuedConnection);
    m_dropTimer.setSingleShot(true);
    connect(&m_dropTimer, &QTimer::timeout, this, [this] { tellDropped(0); });
    m_thread.start();
}

TComm::~TComm() {
    closeLine(Wait::Blocked, CommWorker::FlushMs); // no event loop inside a destructor

    // The worker holds pointers to m_cancel and m_deliveries, so its thread must have ended before
    // the members go.
    m_thread.quit();
    m_thread.wait();
}

void TComm::takeDeliveries() {
    // The blocks are moved to a local first, so a receiver that reopens the port and clears the
    // queue does not disturb the loop.
    const std::deque<Delivery> taken = m_deliveries.takeAll();
    tellDropped(m_deliveries.takeDropped());
    for (const Delivery& delivery : taken)
        emit receiveData(delivery);
}

void TComm::tellDropped(qint64 count) {
    // Losses are told at most about once a second, summed in between: 100 bytes at 0 ms are told
    // at once, 50 at 300 ms start the timer for 700 ms, 20 at 600 ms join them, and the timer
    // tells 70.
    m_droppedUntold += count;
    if (m_droppedUntold == 0) return;
    if (m_lastDropTold.isValid() && m_lastDropTold.elapsed() < 1000) {
        if (!m_dropTimer.isActive()) m_dropTimer.start(int(1000 - m_lastDropTold.elapsed()));
        return;
    }
    m_lastDropTold.start();
    emit bytesDropped(std::exchange(m_droppedUntold, 0));
}

// A network server may take seconds: the window goes on drawing meanwhile. A
// device answers at once.
TComm::Wait TComm::waitFor(const QString& portName) {
    return isNetworkPort(portName) ? Wait::Drawing : Wait::Blocked;
}

void TComm::onWorker(const std::function<void()>& job, Wait wait) {
    if (wait == Wait::Blocked) {
        // This would deadlock if called from the worker's own thread.
        QMetaObject::invokeMethod(m_worker, job, Qt::BlockingQueuedConnection);
        return;
    }
    struct Waiting {
        std::atomic<bool> done{false};
        QPointer<QEventLoop> loop;
    };
    // Shared, because the queued quit may run after this function has returned; the loop pointer
    // is null by then.
    const auto waiting = std::make_shared<Waiting>();
    QEventLoop loop;
    waiting->loop = &loop;
    QMetaObject::invokeMethod(m_worker, [job, waiting, self = QPointer<TComm>(this)] {
        job();
        waiting->done = true;
        if (self)
            QMetaObject::invokeMethod(self, [waiting] {
                if (waiting->loop) waiting->loop->quit();
            });
    });
    // The flag decides, not the loop's return: jobs write to the caller's locals, so this must not
    // return before the job is done.
    while (!waiting->done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void TComm::setBaudRate(qint32 rate) {
    setLine(rate, m_settings.parity);
}

void TComm::setParity(int code) {
    setLine(m_settings.baudRate, code);
}

void TComm::setLine(qint32 rate, int parityCode) {
    // Unchanged settings cause no work in the port's thread. While the port is closed, new ones
    // are only kept, and openComm passes them on.
    if (rate == m_settings.baudRate && parityCode == m_settings.parity) return;
    m_settings.baudRate = rate;
    m_settings.parity = parityCode;
    if (m_started)
        QMetaObject::invokeMethod(m_worker, [w = m_worker, s = m_settings] { w->apply(s); });
}

PortOpenResult TComm::openComm() {
    if (m_started) stopComm();
    // Raised before the open, so that losses reported for earlier starts no longer match.
    const int generation = ++m_generation;
    m_cancel = false;
    m_lostWhileStarting.reset();
    m_deliveries.clear();
    m_writesQueued = 0;
    PortOpenResult opened;
    LineDescription description;
    qint64 stale = 0;
    // A network server may take seconds to answer: the connection is made in
    // the port's thread while this one goes on drawing, taking no input.
    onWorker(
        [&, w = m_worker, s = m_settings, generation] {
            opened = w->open(s, generation);
            description = w->lineDescription();
            stale = w->staleAtOpen();
        },
        waitFor(m_settings.portName));
    m_lineDescription = description;
    m_staleAtOpen = stale;
    if (opened.ok() && m_lostWhileStarting) {
        // The server took the connection and closed it at once (one that
        // serves one client at a time turns the next away so).
        opened = {PortFault::Dropped, m_lostWhileStarting->serverSaid};
        m_lostWhileStarting.reset();
    }
    // Until here m_started is false, so a write attempted from an event handled during the wait is
    // refused.
    m_started = opened.ok();
    return opened;
}

LineTransport::Closed TComm::stopComm(int flushMs) {
    return closeLine(waitFor(m_settings.portName), flushMs);
}

LineTransport::Closed TComm::closeLine(Wait wait, int flushMs) {
    if (!m_started) return {};
    // Cleared before the wait, which may handle events: a second close or a write from one of them
    // then returns at once.
    m_started = false;
    LineTransport::Closed closed;
    onWorker([&, w = m_worker, flushMs] { closed = w->close(flushMs); }, wait);
    return closed;
}

CommWorker::Drained TComm::drainFor(int ms) {
    if (!m_started) return {};
    CommWorker::Drained drained;
    // Drawing even for a device, unlike open and close, so this thread keeps handling events while
    // the worker drains.
    onWorker([&, w = m_worker] { drained = w->drain(ms); }, Wait::Drawing);
    return drained;
}

bool TComm::writeCommData(const char* data, quint16 count) {
    if (!m_started || count == 0) return false;
    // The block is copied, so the caller may reuse its buffer at once. True means queued, not yet
    // written.
    QMetaObject::invokeMethod(m_worker,
                              [w = m_worker, block = QByteArray(data, count)] { w->write(block); });
    ++m_writesQueued;
    return true;
}

bool TComm::writeCommDataAfter(const QByteArray& block, int delayMs) {
    if (!m_started || block.isEmpty()) return false;
    // The due time is fixed here, so time spent in the worker's queue counts towards the delay: of
    // 50 ms, 20 in the queue leave 30.
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
    QMetaObject::invokeMethod(m_worker, [w = m_worker, block, due] { w->writeAt(block, due); });
    return true;
}

bool TComm::writeCommData(const QByteArray& block) {
    // The component takes a 16-bit count; no caller writes more than 262 bytes.
    Q_ASSERT(block.size() <= 0xFFFF);
    return writeCommData(block.constData(), static_cast<quint16>(block.size()));
}

} // namespace winscreen
