#pragma once
// The side of the serial component that owns the port. It lives in the
// component's own thread and talks to the main thread only through queued
// calls and signals, so a main thread that is blocked in a pause neither stops
// the writes already queued nor loses received bytes.

#include "serial/portopen.h"
#include "serial/transport.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace winscreen {

// Parity codes of the Windows line-state record: 0 none, 1 odd, 2 even, 3 mark, 4 space.
QSerialPort::Parity parityOfCode(int code);

struct LineSettings {
    QString portName;
    qint32 baudRate = 9600;
    int parity = 0; // 0 none, 1 odd, 2 even, 3 mark, 4 space
};

// A burst of received bytes as the worker hands it on, with where it stands
// among the blocks written: only bytes that came after a frame was handed to
// the line can answer it.
struct Delivery {
    QByteArray bytes;
    quint64 writesBefore = 0; // blocks handed to the line before bytes[0] arrived
    // For each later block written while the burst went on, the offset of
    // the first byte received after it.
    QList<qsizetype> writeOffsets;
    // The bytes that arrived after the writeNumber-th block (1 the first) was
    // handed to the line.
    QByteArray after(quint64 writeNumber) const;
};

// Deliveries on their way to the main thread: the worker adds, the main
// thread takes them all at once, so that at most one event waits for it
// whatever comes in. Past MaxBytes, deliveries are dropped and counted.
class DeliveryQueue {
public:
    static constexpr qsizetype MaxBytes = 256 * 1024;
    // True when the taker must be told (nothing was waiting before); false
    // when the delivery was dropped or a telling is on its way already.
    bool add(Delivery delivery);
    std::deque<Delivery> takeAll();
    // Bytes dropped since the last call.
    qint64 takeDropped();
    // Bytes dropped before they reached the queue (the line's own bound).
    void addDropped(qint64 count);
    void clear();

private:
    std::mutex m_mutex;
    std::deque<Delivery> m_deliveries;
    qsizetype m_bytes = 0;
    qint64 m_dropped = 0;
    bool m_told = false;
};

class CommWorker : public QObject {
    Q_OBJECT
public:
    // 50 ms of quiet on the line ends a delivery.
    static constexpr int QuietMs = 50;
    // A delivery holds at most this many bytes; a longer burst is split.
    static constexpr int MaxDelivery = 2048;
    // Delayed blocks waiting at once. Deliveries come at most every 50 ms (the
    // quiet time), so a 100 ms delay has two or three waiting; only a flood
    // reaches this.
    static constexpr int MaxDelayed = 16;
    // How long close() waits for queued bytes to leave: the largest block at
    // 9600 baud takes about 0.3 s.
    static constexpr int FlushMs = 2000;
    // How long an open network line is listened to before it is used: what
    // comes meanwhile is old (a server's buffer replayed) and is dropped.
    static constexpr int OpenSettleMs = 150;

    // cancel (which outlives the worker) gives up any wait of the line.
    // Deliveries go into queue, and wake is called (on this thread) when it
    // had none waiting.
    CommWorker(const std::atomic<bool>* cancel, DeliveryQueue* queue, std::function<void()> wake,
               QObject* parent = nullptr);

    // Opens the port exclusively with the settings (a network server: within
    // a few seconds); says why when it cannot.
    PortOpenResult open(const LineSettings& settings, int generation = 0);
    // The bytes the open took in and dropped (a server's buffer replayed).
    qint64 staleAtOpen() const { return m_staleAtOpen; }
    // The open line's transport in one line for the traffic log.
    LineDescription lineDescription() const;
    // Lets what is queued leave (at most FlushMs), then closes. Does nothing
    // when closed.
    LineTransport::Closed close(int flushMs = FlushMs);
    void write(const QByteArray& block);
    // Waits at most ms until every block written has left the machine.
    struct Drained {
        bool open = false; // the line is still open
        qint64 left = 0;   // bytes that had not left when the time ran out
    };
    Drained drain(int ms);
    // Writes the block at the time due, after the delayed blocks before it.
    // Drops it (and counts it) when MaxDelayed blocks already wait.
    void writeAt(const QByteArray& block, std::chrono::steady_clock::time_point due);
    qint64 droppedDelayed() const { return m_droppedDelayed; }
    void apply(const LineSettings& settings);

signals:
    // The open port went away (a USB adapter pulled, the line hung up); it has
    // been closed. generation is the one its open was given.
    void lost(int generation, const winscreen::PortLoss& loss);

private:
    void onReadyRead();
    void onQuiet();
    void onLost(const PortLoss& loss);
    bool isOpen() const { return m_line && m_line->isOpen(); }
    void writeDue();
    void hand(QByteArray bytes);

    const std::atomic<bool>* m_cancel;
    DeliveryQueue* m_queue;
    std::function<void()> m_wake;
    std::unique_ptr<LineTransport> m_line;
    QTimer m_quiet;
    QByteArray m_gathered;
    quint64 m_writes = 0;               // blocks handed to the line since the open
    quint64 m_gatheredWritesBefore = 0; // m_writes when m_gathered's first byte came
    QList<qsizetype> m_gatheredWriteOffsets;
    struct Delayed {
        std::chrono::steady_clock::time_point due;
        QByteArray block;
    };
    std::deque<Delayed> m_delayed;
    QTimer m_delayTimer;
    qint64 m_droppedDelayed = 0;
    int m_generation = 0;
    qint64 m_staleAtOpen = 0;
    qint64 m_lineDroppedTold = 0; // the transport's dropped bytes already counted
};

} // namespace winscreen

Q_DECLARE_METATYPE(winscreen::Delivery)
