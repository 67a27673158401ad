#include "serial/tcomm.h"

#include <QEventLoop>
#include <QPointer>

#include <atomic>
#include <memory>

namespace winscreen {

TComm::TComm(QObject* parent)
    : QObject(parent)
    , m_worker(new CommWorker) {
    m_thread.setObjectName(QStringLiteral("ComPort"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &CommWorker::delivered, this, &TComm::receiveData, Qt::QueuedConnection);
    connect(m_worker, &CommWorker::lost, this, [this](int generation, const PortLoss& loss) {
        if (!m_started || generation != m_generation)
            return;
        m_started = false;
        emit portLost(loss);
    }, Qt::QueuedConnection);
    m_thread.start();
}

TComm::~TComm() {
    stopComm();
    m_thread.quit();
    m_thread.wait();
}

void TComm::setBaudRate(qint32 rate) {
    if (rate == m_settings.baudRate)
        return;
    m_settings.baudRate = rate;
    if (m_started)
        QMetaObject::invokeMethod(m_worker, [w = m_worker, s = m_settings] { w->apply(s); });
}

void TComm::setParity(int code) {
    if (code == m_settings.parity)
        return;
    m_settings.parity = code;
    if (m_started)
        QMetaObject::invokeMethod(m_worker, [w = m_worker, s = m_settings] { w->apply(s); });
}

void TComm::startComm() {
    if (m_started)
        stopComm();
    const int generation = ++m_generation;
    struct Opening {
        PortOpenResult result;
        QString description;
        std::atomic<bool> done{false};
        QPointer<QEventLoop> waiting;
    };
    const auto opening = std::make_shared<Opening>();
    const auto openOnWorker = [w = m_worker, s = m_settings, generation, opening] {
        opening->result = w->open(s, generation);
        opening->description = w->lineDescription();
        opening->done = true;
    };
    if (!isNetworkPort(m_settings.portName)) {
        QMetaObject::invokeMethod(m_worker, openOnWorker, Qt::BlockingQueuedConnection);
    } else {
        // A network server may take seconds to answer: the connection is made
        // in the port's thread while this one goes on drawing, taking no input.
        QEventLoop loop;
        opening->waiting = &loop;
        QMetaObject::invokeMethod(m_worker, [openOnWorker, opening, self = QPointer<TComm>(this)] {
            openOnWorker();
            if (self)
                QMetaObject::invokeMethod(self, [opening] {
                    if (opening->waiting)
                        opening->waiting->quit();
                });
        });
        while (!opening->done)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    m_lineDescription = opening->description;
    const PortOpenResult opened = opening->result;
    if (!opened.ok())
        throw CommError(m_settings.portName, opened);
    m_started = true;
}

void TComm::stopComm() {
    if (!m_started)
        return;
    m_started = false;
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->close(); },
                              Qt::BlockingQueuedConnection);
}

bool TComm::drain() {
    if (!m_started)
        return false;
    bool open = false;
    QMetaObject::invokeMethod(m_worker, [&] { open = m_worker->drain(); }, Qt::BlockingQueuedConnection);
    return open;
}

bool TComm::writeCommData(const char* data, quint16 count) {
    if (!m_started || count == 0)
        return false;
    QMetaObject::invokeMethod(m_worker, [w = m_worker, block = QByteArray(data, count)] {
        w->write(block);
    });
    return true;
}

bool TComm::writeCommDataAfter(const QByteArray& block, int delayMs) {
    if (!m_started || block.isEmpty())
        return false;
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
