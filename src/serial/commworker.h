#pragma once
// The side of the serial component that owns the port. It lives in the
// component's own thread and talks to the main thread only through queued
// calls and signals, so a main thread that is blocked in a pause neither stops
// the writes already queued nor loses received bytes.

#include "serial/portopen.h"
#include "serial/transport.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <chrono>
#include <deque>
#include <memory>

namespace winscreen {

// Parity codes of the Windows line-state record: 0 none, 1 odd, 2 even, 3 mark, 4 space.
QSerialPort::Parity parityOfCode(int code);

struct LineSettings {
    QString portName;
    qint32 baudRate = 9600;
    int parity = 0; // 0 none, 1 odd, 2 even, 3 mark, 4 space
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

    explicit CommWorker(QObject* parent = nullptr);

    // Opens the port exclusively with the settings (a network server: within
    // a few seconds); says why when it cannot.
    PortOpenResult open(const LineSettings& settings, int generation = 0);
    // The open line's transport in one line for the traffic log.
    QString lineDescription() const;
    // Sends what is already queued, then closes. Does nothing when closed.
    void close();
    void write(const QByteArray& block);
    // Waits until what is queued has been written; false when the port is closed.
    bool drain();
    // Writes the block at the time due, after the delayed blocks before it.
    // Drops it (and counts it) when MaxDelayed blocks already wait.
    void writeAt(const QByteArray& block, std::chrono::steady_clock::time_point due);
    qint64 droppedDelayed() const { return m_droppedDelayed; }
    void apply(const LineSettings& settings);

signals:
    void delivered(const QByteArray& bytes);
    // The open port went away (a USB adapter pulled, the line hung up); it has
    // been closed. generation is the one its open was given.
    void lost(int generation, const winscreen::PortLoss& loss);

private:
    void onReadyRead();
    void onQuiet();
    void onLost(const PortLoss& loss);
    bool isOpen() const { return m_line && m_line->isOpen(); }
    void writeDue();

    std::unique_ptr<LineTransport> m_line;
    QTimer m_quiet;
    QByteArray m_gathered;
    struct Delayed {
        std::chrono::steady_clock::time_point due;
        QByteArray block;
    };
    std::deque<Delayed> m_delayed;
    QTimer m_delayTimer;
    qint64 m_droppedDelayed = 0;
    int m_generation = 0;
};

} // namespace winscreen
