#include "serial/commworker.h"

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

// How long close() waits for queued bytes to leave: the largest block at
// 9600 baud takes about 0.3 s.
constexpr int FlushMs = 2000;

} // namespace

namespace {

LineParams paramsOf(const LineSettings& settings) {
    LineParams p;
    p.baudRate = settings.baudRate;
    p.parity = parityOfCode(settings.parity);
    return p; // 8 data bits, 1 stop bit
}

} // namespace

CommWorker::CommWorker(QObject* parent)
    : QObject(parent)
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
    m_gathered.clear();
    m_delayed.clear();
    m_delayTimer.stop();
    emit lost(m_generation, loss);
}

PortOpenResult CommWorker::open(const LineSettings& settings, int generation) {
    if (isOpen())
        close();
    m_generation = generation;
    m_gathered.clear();
    m_line = makeTransport(settings.portName);
    connect(m_line.get(), &LineTransport::readyRead, this, &CommWorker::onReadyRead);
    connect(m_line.get(), &LineTransport::lost, this, &CommWorker::onLost);
    if (const PortOpenResult opened = m_line->open(settings.portName, paramsOf(settings), LineTransport::Wait::Block);
        !opened.ok()) {
        m_line.reset();
        return opened;
    }
    m_line->holdAsComponent();
    return {};
}

QString CommWorker::lineDescription() const {
    return m_line ? m_line->description() : QString();
}

void CommWorker::close() {
    if (!isOpen())
        return;
    m_line->close(FlushMs);
    m_quiet.stop();
    m_gathered.clear();
    m_delayed.clear(); // blocks due later belong to the line just closed
    m_delayTimer.stop();
}

bool CommWorker::drain() {
    while (isOpen() && m_line->bytesToWrite() > 0 && m_line->waitForBytesWritten(FlushMs)) {
    }
    return isOpen();
}

void CommWorker::write(const QByteArray& block) {
    if (isOpen())
        m_line->write(block);
}

void CommWorker::writeAt(const QByteArray& block, std::chrono::steady_clock::time_point due) {
    if (!isOpen())
        return;
    if (m_delayed.size() >= MaxDelayed) {
        ++m_droppedDelayed;
        return;
    }
    m_delayed.push_back({due, block});
    if (!m_delayTimer.isActive())
        writeDue();
}

void CommWorker::writeDue() {
    using namespace std::chrono;
    while (!m_delayed.empty() && m_delayed.front().due <= steady_clock::now()) {
        write(m_delayed.front().block);
        m_delayed.pop_front();
    }
    if (m_delayed.empty())
        return;
    // A timer may fire a little early: the rest of the wait is armed again.
    const auto wait = duration_cast<milliseconds>(m_delayed.front().due - steady_clock::now()).count() + 1;
    m_delayTimer.start(static_cast<int>(std::max<qint64>(wait, 0)));
}

void CommWorker::apply(const LineSettings& settings) {
    if (isOpen())
        m_line->apply(paramsOf(settings));
}

void CommWorker::onReadyRead() {
    if (!isOpen())
        return;
    m_gathered += m_line->read(m_line->bytesAvailable()); // all that is there: no second signal comes for it
    while (m_gathered.size() >= MaxDelivery) {
        emit delivered(m_gathered.left(MaxDelivery));
        m_gathered.remove(0, MaxDelivery);
    }
    m_quiet.start();
}

void CommWorker::onQuiet() {
    if (m_gathered.isEmpty())
        return;
    const QByteArray bytes = m_gathered;
    m_gathered.clear();
    emit delivered(bytes);
}

} // namespace winscreen
