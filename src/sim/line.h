#pragma once
// The simulated screen's end of the serial line: a pseudo-terminal it makes
// itself (the tool opens the other end), or an existing serial port.

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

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
    // Something about the line worth a log line (a connection came or went).
    void notice(const QString& text);

protected:
    std::atomic<qint64> m_dropped{0};
};

// A line whose outgoing bytes are written to a file descriptor by a thread of
// its own, on a schedule of its own, so a busy main thread (drawing, logging)
// opens no gap inside a reply.
class PacedLine : public SimLine {
    Q_OBJECT
public:
    using SimLine::SimLine;
    ~PacedLine() override;
    void write(const QByteArray& bytes, int pauseMs = 0) override;
    // Bytes go out at the line's rate, as a screen's UART sends them: 9600
    // baud, ten bits a byte, 1.04 ms each, never faster. Off, they go out together.
    void setPaced(bool paced) { m_paced = paced; }
    bool paced() const { return m_paced; }
    static constexpr qint64 NanosecondsPerByte = 1'000'000'000LL * 10 / 9600;

protected:
    void startWriter();
    // Ends the writer thread; a subclass calls it before its descriptors close.
    void stopWriter();
    // The descriptor written to, -1 for none (what would go out is dropped).
    void setOutput(int fd, bool socket = false);
    // Closes the output descriptor, never while the writer is writing to it.
    void closeOutput();
    // Reads what waits on fd, at most ReadChunk, and emits it; false at its end.
    bool readFrom(int fd);

private:
    struct Chunk {
        QByteArray bytes;
        std::chrono::steady_clock::time_point queued;
        int pauseMs = 0;
    };
    void writer();
    // Writes bytes whole, waiting while the line is full; false when stopping
    // or the line failed (the rest is counted as dropped).
    bool writeOut(const char* data, qsizetype size);

    std::atomic<bool> m_paced{true};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Chunk> m_queue;  // guarded by m_mutex
    qsizetype m_waiting = 0;    // bytes queued and not yet written, guarded by m_mutex
    bool m_stop = false;        // guarded by m_mutex
    std::mutex m_outMutex;      // held while writing to m_out and while closing it
    int m_out = -1;             // guarded by m_outMutex
    bool m_outIsSocket = false; // guarded by m_outMutex
    std::thread m_thread;
};

// A new pseudo-terminal: its slave is the port the tool opens.
class PtyLine : public PacedLine {
    Q_OBJECT
public:
    explicit PtyLine(QObject* parent = nullptr);
    ~PtyLine() override;
    QString portPath() const override { return m_slavePath; }
    bool isOpen() const override { return m_master >= 0; }

private:
    // A tool that set the line's exclusive mode and was killed leaves it set
    // (this end keeps the line open): every other program would then be
    // refused. The opens and closes of the tool's end are watched, and when
    // the last one is closed the exclusive mode is cleared.
    void watchClients();
    void takeClientEvents();

    int m_master = -1;
    int m_slave = -1; // kept open: the tool may close and reopen its end
    QString m_slavePath;
    QSocketNotifier* m_notifier = nullptr;
    int m_clientWatch = -1;
    int m_clients = 0; // the tool's ends open now
    QSocketNotifier* m_clientNotifier = nullptr;
};

// A raw TCP line, as a network serial server offers one: the tool connects to
// tcp://ADDRESS:PORT. One connection at a time; a second is closed at once.
class TcpLine : public PacedLine {
    Q_OBJECT
public:
    // address: an IPv4 address; port 0 takes a free one (portPath() names it).
    TcpLine(const QString& address, quint16 port, QObject* parent = nullptr);
    ~TcpLine() override;
    QString portPath() const override { return m_path; }
    bool isOpen() const override { return m_listener >= 0; }
    QString errorString() const { return m_error; }

private:
    void accept();
    void dropClient();

    int m_listener = -1;
    int m_client = -1;
    QString m_path, m_error;
    QSocketNotifier* m_acceptNotifier = nullptr;
    QSocketNotifier* m_clientNotifier = nullptr;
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
