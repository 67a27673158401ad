#pragma once
// The simulated screen's end of the serial line: a pseudo-terminal it makes
// itself (the tool opens the other end), or an existing serial port.

#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class QSocketNotifier;

namespace winscreen::sim {

class SimLine : public QObject {
    Q_OBJECT
public:
    // Bytes waiting to go out at most; a reply that does not fit is dropped
    // (a tool that stopped reading must not make the simulator grow).
    static constexpr qsizetype MaxOutgoing = 64 * 1024;
    // Bytes taken from the line in one go, so that a flood cannot starve the rest.
    static constexpr qsizetype ReadChunk = 64 * 1024;

    using QObject::QObject;
    // The port the tool opens.
    virtual QString portPath() const = 0;
    virtual bool isOpen() const = 0;
    // Queues bytes for the line. They begin pauseMs after both now and the
    // end of the bytes queued before them, which keep their order.
    virtual void write(const QByteArray& bytes, int pauseMs = 0) = 0;
    qint64 droppedBytes() const { return m_dropped; }
signals:
    void received(const QByteArray& bytes);

protected:
    std::atomic<qint64> m_dropped{0};
};

// A new pseudo-terminal: its slave is the port the tool opens. What goes out
// is written by a thread of its own, on a schedule of its own, so a busy main
// thread (drawing, logging) opens no gap inside a reply.
class PtyLine : public SimLine {
    Q_OBJECT
public:
    explicit PtyLine(QObject* parent = nullptr);
    ~PtyLine() override;
    QString portPath() const override { return m_slavePath; }
    bool isOpen() const override { return m_master >= 0; }
    void write(const QByteArray& bytes, int pauseMs = 0) override;
    // Bytes go out at the line's rate, as a screen's UART sends them: 9600
    // baud, ten bits a byte, 1.04 ms each, never faster. Off, they go out together.
    void setPaced(bool paced) { m_paced = paced; }
    bool paced() const { return m_paced; }
    static constexpr qint64 NanosecondsPerByte = 1'000'000'000LL * 10 / 9600;

private:
    struct Chunk {
        QByteArray bytes;
        std::chrono::steady_clock::time_point queued;
        int pauseMs = 0;
    };
    void readMaster();
    void writer();
    // Writes bytes whole, waiting while the line is full; false when stopping
    // or the line failed (the rest is counted as dropped).
    bool writeOut(const char* data, qsizetype size);

    int m_master = -1;
    int m_slave = -1; // kept open: the tool may close and reopen its end
    QString m_slavePath;
    QSocketNotifier* m_notifier = nullptr;
    std::atomic<bool> m_paced{true};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Chunk> m_queue; // guarded by m_mutex
    qsizetype m_waiting = 0;   // bytes queued and not yet written, guarded by m_mutex
    bool m_stop = false;       // guarded by m_mutex
    std::thread m_thread;
};

// An existing serial port (a null-modem cable to the tool, or a radio pair).
class SerialLine : public SimLine {
    Q_OBJECT
public:
    explicit SerialLine(const QString& port, QObject* parent = nullptr);
    QString portPath() const override { return m_port.portName(); }
    bool isOpen() const override { return m_port.isOpen(); }
    QString errorString() const { return m_openFault; }
    void write(const QByteArray& bytes, int pauseMs = 0) override;

private:
    void writeDue();
    struct Due {
        QByteArray bytes;
        qint64 at; // on m_clock, ms
    };
    std::deque<Due> m_due;
    QElapsedTimer m_clock;
    qint64 m_lastDue = 0;
    QTimer m_dueTimer;
    QString m_openFault; // why the port did not open
    QSerialPort m_port;
};

} // namespace winscreen::sim
