#include "serial/commworker.h"

#include <QElapsedTimer>

#include <utility>

namespace winscreen {

QSerialPort::Parity parityOfCode(int code) {
    switch (code) {
    case 1:
        return QSerialPort::OddParity;
    case 2:
        return QSerialPort::EvenParity;
    case 3:
        return QSerialPort::MarkParity;
    case 4:
        return QSerialPort::SpaceParity;
    default:
        return QSerialPort::NoParity;
    }
}

namespace {

LineParams paramsOf(const LineSettings& settings) {
    LineParams p;
    p.baudRate = settings.baudRate;
    p.parity = parityOfCode(settings.parity);
    return p; // 8 data bits, 1 stop bit
}

} // namespace

QByteArray Delivery::after(quint64 writeNumber) const {
    if (writesBefore >= writeNumber) return bytes;
    const quint64 index = writeNumber - writesBefore - 1;
    if (index >= quint64(writeOffsets.size())) return {};
    return bytes.mid(writeOffsets[qsizetype(index)]);
}

bool DeliveryQueue::add(Delivery delivery) {
    const std::lock_guard lock(m_mutex);
    if (m_bytes + delivery.bytes.size() > MaxBytes) {
        m_dropped += delivery.bytes.size();
        return false;
    }
    m_bytes += delivery.bytes.size();
    m_deliveries.push_back(std::move(delivery));
    return !std::exchange(m_told, true);
}

std::deque<Delivery> DeliveryQueue::takeAll() {
    const std::lock_guard lock(m_mutex);
    std::deque<Delivery> taken;
    taken.swap(m_deliveries);
    m_bytes = 0;
    m_told = false;
    return taken;
}

qint64 DeliveryQueue::takeDropped() {
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_dropped, 0);
}

void DeliveryQueue::addDropped(qint64 count) {
    const std::lock_guard lock(m_mutex);
    m_dropped += count;
}

void DeliveryQueue::clear() {
    const std::lock_guard lock(m_mutex);
    m_deliveries.clear();
    m_bytes = 0;
}

CommWorker::CommWorker(const std::atomic<bool>* cancel, DeliveryQueue* queue,
                       std::function<void()> wake, QObject* parent)
    : QObject(parent)
    , m_cancel(cancel)
    , m_queue(queue)
    , m_wake(std::move(wake))
    , m_quiet(this)
    , m_delayTimer(this) {
    m_delayTimer.setSingleShot(true);
    m_delayTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_delayTimer, &QTimer::timeout, this, &CommWorker::writeDue);
    m_quiet.setSingleShot(true);
    m_quiet.setTimerType(Qt::PreciseTimer);
    m_quiet.setInterval(QuietMs);
    connect(&m_quiet, &QTimer::timeout, this, &CommWorker::onQuiet);
}

void CommWorker::onLost(const PortLoss& loss) {
    m_quiet.stop();
    // What came before the loss is handed on before it is told: a reply the
    // line brought just before it went still answers its frame.
    if (!m_gathered.isEmpty()) hand(std::exchange(m_gathered, {}));
    m_delayed.clear();
    m_delayTimer.stop();
    emit lost(m_generation, loss);
}

PortOpenResult CommWorker::open(const LineSettings& settings, int generation) {
    if (isOpen()) close();
    m_generation = generation;
    m_gathered.clear();
    m_writes = 0;
    m_staleAtOpen = 0;
    m_lineDroppedTold = 0;
    m_line = makeTransport(settings.portName);
    m_line->setCancelFlag(m_cancel);
    std::optional<PortLoss> lostWhileOpening;
    const QMetaObject::Connection whileOpening =
        connect(m_line.get(), &LineTransport::lost, this,
                [&](const PortLoss& loss) { lostWhileOpening = loss; });
    if (const PortOpenResult opened = m_line->open(settings.portName, paramsOf(settings));
        !opened.ok()) {
        m_line.reset();
        return opened;
    }
    m_line->holdAsComponent();
    if (isNetworkPort(settings.portName)) {
        // What a server sends at once is what its line held before this
        // connection (or its word that it turns this client away): never an
        // answer to a frame of this one. It is taken in and dropped.
        QElapsedTimer settling;
        settling.start();
        while (m_line->isOpen() && settling.elapsed() < OpenSettleMs && !(m_cancel && *m_cancel))
            m_line->takeWaiting(int(std::max<qint64>(1, OpenSettleMs - settling.elapsed())));
        m_staleAtOpen = m_line->read(m_line->bytesAvailable()).size();
    }
    disconnect(whileOpening);
    if (!m_line->isOpen()) {
        m_line.reset();
        return {PortFault::Dropped, lostWhileOpening ? lostWhileOpening->serverSaid : QString()};
    }
    connect(m_line.get(), &LineTransport::readyRead, this, &CommWorker::onReadyRead);
    connect(m_line.get(), &LineTransport::lost, this, &CommWorker::onLost);
    return {};
}

LineDescription CommWorker::lineDescription() const {
    return m_line ? m_line->description() : LineDescription{};
}

LineTransport::Closed CommWorker::close(int flushMs) {
    if (!isOpen()) return {};
    const LineTransport::Closed closed = m_line->close(flushMs);
    m_quiet.stop();
    m_gathered.clear();
    m_delayed.clear(); // blocks due later belong to the line just closed
    m_delayTimer.stop();
    return closed;
}

CommWorker::Drained CommWorker::drain(int ms) {
    if (!isOpen()) return {};
    const qint64 left = m_line->drain(ms);
    return {isOpen(), isOpen() ? left : 0};
}

void CommWorker::write(const QByteArray& block) {
    if (!isOpen()) return;
    // Bytes received before this block was handed on cannot answer it: the
    // delivery being gathered marks where it stands.
    m_line->write(block);
    ++m_writes;
    if (!m_gathered.isEmpty()) m_gatheredWriteOffsets << m_gathered.size();
}

void CommWorker::writeAt(const QByteArray& block, std::chrono::steady_clock::time_point due) {
    if (!isOpen()) return;
    if (m_delayed.size() >= MaxDelayed) {
        ++m_droppedDelayed;
        return;
    }
    m_delayed.push_back({due, block});
    if (!m_delayTimer.isActive()) writeDue();
}

void CommWorker::writeDue() {
    using namespace std::chrono;
    while (!m_delayed.empty() && m_delayed.front().due <= steady_clock::now()) {
        // Not counted among the blocks written: nothing answers a delayed block.
        if (isOpen()) m_line->write(m_delayed.front().block);
        m_delayed.pop_front();
    }
    if (m_delayed.empty()) return;
    // A timer may fire a little early: the rest of the wait is armed again.
    const auto wait =
        duration_cast<milliseconds>(m_delayed.front().due - steady_clock::now()).count() + 1;
    m_delayTimer.start(static_cast<int>(std::max<qint64>(wait, 0)));
}

void CommWorker::apply(const LineSettings& settings) {
    if (isOpen()) m_line->apply(paramsOf(settings));
}

void CommWorker::onReadyRead() {
    if (!isOpen()) return;
    if (m_gathered.isEmpty()) {
        m_gatheredWritesBefore = m_writes;
        m_gatheredWriteOffsets.clear();
    }
    m_gathered +=
        m_line->read(m_line->bytesAvailable()); // all that is there: no second signal comes for it
    if (const qint64 dropped = m_line->droppedBytes() - m_lineDroppedTold; dropped > 0) {
        m_lineDroppedTold += dropped;
        m_queue->addDropped(dropped); // told with the next deliveries
    }
    while (m_gathered.size() >= MaxDelivery) {
        hand(m_gathered.left(MaxDelivery));
        m_gathered.remove(0, MaxDelivery);
    }
    m_quiet.start();
}

void CommWorker::onQuiet() {
    if (m_gathered.isEmpty()) return;
    hand(std::exchange(m_gathered, {}));
}

void CommWorker::hand(QByteArray bytes) {
    Delivery delivery;
    delivery.writesBefore = m_gatheredWritesBefore;
    const qsizetype size = bytes.size();
    // The marks inside this piece go with it; a mark at its very end, and
    // those past it (shifted), stay with the rest of the burst.
    QList<qsizetype> rest;
    quint64 writesBeforeRest = m_gatheredWritesBefore;
    for (const qsizetype offset : std::as_const(m_gatheredWriteOffsets)) {
        if (offset < size) delivery.writeOffsets << offset;
        if (offset <= size)
            ++writesBeforeRest;
        else
            rest << offset - size;
    }
    m_gatheredWritesBefore = writesBeforeRest;
    m_gatheredWriteOffsets = rest;
    delivery.bytes = std::move(bytes);
    if (m_queue->add(std::move(delivery)) && m_wake) m_wake();
}

} // namespace winscreen
