#pragma once
// The serial component of the window (instance ComPort). The port itself lives
// in a worker thread; this object is the main thread's side of it:
//  - openComm / stopComm are synchronous and report failure;
//  - writeCommData copies the block and queues it, so it returns at once and
//    the bytes go out even while the main thread is blocked in a pause;
//  - received bytes come back as receiveData on the main thread, one delivery
//    per burst that 50 ms of quiet ends (at most 2048 bytes a delivery). The
//    deliveries wait in one bounded queue with at most one event for the main
//    thread, so a flood never piles events up; what does not fit is counted
//    and told (bytesDropped).

#include "serial/commworker.h"

#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <optional>

namespace winscreen {

class TComm : public QObject {
    Q_OBJECT
public:
    explicit TComm(QObject* parent = nullptr);
    ~TComm() override;

    // The port opened by the next openComm: a name the system lists
    // ("ttyUSB0", "COM3"), a full device path ("/dev/pts/5"), or a network
    // serial server ("tcp://HOST:PORT", "rfc2217://HOST:PORT").
    void setCommName(const QString& name) { m_settings.portName = name; }
    QString commName() const { return m_settings.portName; }

    // Stores the rate; applied at once when it changed and the port is open.
    void setBaudRate(qint32 rate);
    qint32 baudRate() const { return m_settings.baudRate; }
    // Parity code 0 none, 1 odd, 2 even, 3 mark, 4 space; applied like the rate.
    void setParity(int code);
    int parity() const { return m_settings.parity; }
    // Both at once: stored, and applied at once when they changed and the port is open.
    void setLine(qint32 rate, int parityCode);

    // Opens the port for exclusive use, 8 data bits, 1 stop bit, no flow
    // control, DTR and RTS off; the fault when it cannot. A network server
    // is connected to in the port's thread, within a few seconds, while this
    // thread keeps drawing (it takes no input meanwhile).
    PortOpenResult openComm();
    // The line the last openComm opened, for the traffic log.
    LineDescription lineDescription() const { return m_lineDescription; }
    // The bytes a network server sent as soon as the last openComm connected,
    // before anything was written (what its line held): dropped, counted here.
    qint64 staleAtOpen() const { return m_staleAtOpen; }
    // Closes the port after the bytes already written have left (at most
    // CommWorker::FlushMs; what has not left by then is thrown away and
    // counted). Does nothing when the port is not open. A network line is
    // closed in the port's thread while this one goes on drawing.
    LineTransport::Closed stopComm(int flushMs = CommWorker::FlushMs);
    bool isStarted() const { return m_started; }
    // Waits at most ms until every block written so far has left the machine
    // (a serial driver's queue drained, a server's TCP acknowledged them),
    // this thread running its events meanwhile (no input). open is false
    // when the port is not open or went away; a loss is then reported by portLost.
    CommWorker::Drained drainFor(int ms);
    // Gives up the wait in progress and those to come (connecting, a drain,
    // a close) until the next openComm; callable from any thread.
    void cancel() { m_cancel = true; }
    // Blocks handed to the line since the port was started (the last one's
    // number, 1 the first): what a delivery's after() takes.
    quint64 writesQueued() const { return m_writesQueued; }

    // Copies count bytes and queues them for the line; returns false and sends
    // nothing when the port is not started or count is 0. Blocks go out whole,
    // in the order written. Does not promise that the bytes are on the line.
    bool writeCommData(const char* data, quint16 count);
    bool writeCommData(const QByteArray& block);
    // Queues the block to be written delayMs from now, after the delayed blocks
    // queued before it, without blocking the caller. At most
    // CommWorker::MaxDelayed blocks wait at once; a further one is dropped.
    // Stopping the port forgets the blocks still waiting.
    bool writeCommDataAfter(const QByteArray& block, int delayMs);

signals:
    // A burst received, with where it stands among the blocks written: the
    // one path of every reply, to the window and to the command line.
    void receiveData(const winscreen::Delivery& delivery);
    // Received bytes were dropped because the main thread had not taken the
    // earlier ones (a flood): their count since the last telling, at most
    // once a second.
    void bytesDropped(qint64 count);
    // The started port went away; the component is stopped.
    void portLost(const winscreen::PortLoss& loss);

private:
    void takeDeliveries();
    // How this thread waits for a job on the port's thread: blocked, or in
    // an event loop that keeps it drawing (no input).
    enum class Wait { Blocked, Drawing };
    static Wait waitFor(const QString& portName);
    LineTransport::Closed closeLine(Wait wait, int flushMs);
    void tellDropped(qint64 count);
    // Runs job on the port's thread and waits for it.
    void onWorker(const std::function<void()>& job, Wait wait);

    std::atomic<bool> m_cancel{false};
    DeliveryQueue m_deliveries;
    QThread m_thread;
    CommWorker* m_worker; // lives in m_thread
    quint64 m_writesQueued = 0;
    qint64 m_staleAtOpen = 0;
    std::optional<PortLoss> m_lostWhileStarting;
    qint64 m_droppedUntold = 0;
    QElapsedTimer m_lastDropTold;
    QTimer m_dropTimer;
    LineSettings m_settings;
    LineDescription m_lineDescription;
    bool m_started = false;
    int m_generation = 0; // counts the starts, so a late loss of an earlier one is ignored
};

} // namespace winscreen
