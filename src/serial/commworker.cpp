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

CommWorker::CommWorker(QObject* parent)
    : QObject(parent)
    , m_port(this)
    , m_quiet(this)
    , m_delayTimer(this) {
    m_delayTimer.setSingleShot(true);
    m_delayTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_delayTimer, &QTimer::timeout, this, &CommWorker::writeDue);
    m_quiet.setSingleShot(true);
    m_quiet.setTimerType(Qt::PreciseTimer);
    m_quiet.setInterval(QuietMs);
    connect(&m_port, &QSerialPort::readyRead, this, &CommWorker::onReadyRead);
    connect(&m_quiet, &QTimer::timeout, this, &CommWorker::onQuiet);
    connect(&m_port, &QSerialPort::errorOccurred, this, &CommWorker::onError);
}

void CommWorker::onError(QSerialPort::SerialPortError error) {
    // A port whose device is gone (a USB adapter pulled, a line hung up) fails
    // every read and write from then on; left open it would fail forever.
    const bool gone = error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                      error == QSerialPort::WriteError;
    if (!gone || !m_port.isOpen())
        return;
    const QString reason = portLostReason(error, portDeviceExists(m_port.portName()));
    m_quiet.stop();
    m_gathered.clear();
    m_delayed.clear();
    m_delayTimer.stop();
    m_port.close();
    m_port.clearError();
    emit lost(m_generation, reason);
}

PortOpenResult CommWorker::open(const LineSettings& settings, int generation) {
    if (m_port.isOpen())
        close();
    m_generation = generation;
    m_gathered.clear();
    m_port.setPortName(settings.portName);
    if (const PortOpenResult opened = openExclusive(m_port, QIODevice::ReadWrite); !opened.ok())
        return opened;
    applyLine(settings);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    // DTR and RTS held off. Pseudo-terminals have no modem lines and refuse
    // this; that is no reason to refuse the port.
    m_port.setDataTerminalReady(false);
    m_port.setRequestToSend(false);
    m_port.clearError();
    m_port.clear(QSerialPort::Input);
    return {};
}

void CommWorker::close() {
    if (!m_port.isOpen())
        return;
    while (m_port.bytesToWrite() > 0 && m_port.waitForBytesWritten(FlushMs)) {
    }
    m_quiet.stop();
    m_gathered.clear();
    m_delayed.clear(); // blocks due later belong to the line just closed
    m_delayTimer.stop();
    m_port.close();
    m_port.clearError();
}

bool CommWorker::drain() {
    while (m_port.isOpen() && m_port.bytesToWrite() > 0 && m_port.waitForBytesWritten(FlushMs)) {
    }
    return m_port.isOpen();
}

void CommWorker::write(const QByteArray& block) {
    if (m_port.isOpen())
        m_port.write(block);
}

void CommWorker::writeAt(const QByteArray& block, std::chrono::steady_clock::time_point due) {
    if (!m_port.isOpen())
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
    if (m_port.isOpen())
        applyLine(settings);
}

void CommWorker::applyLine(const LineSettings& settings) {
    m_port.setBaudRate(settings.baudRate);
    m_port.setParity(parityOfCode(settings.parity));
    m_port.clearError();
}

void CommWorker::onReadyRead() {
    m_gathered += m_port.readAll();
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
