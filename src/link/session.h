#pragma once
// One line of a run: the port opened (or a dry run), the link over it, and
// waiting for a screen on a real line (replies in pieces, replies lost, a
// port that goes away, a stop asked for by a signal or the operator).

#include "base/outcome.h"
#include "base/refusal.h"
#include "base/signalwatch.h"
#include "link/screenport.h"
#include "link/trafficlog.h"
#include "protocol/parameterframe.h"
#include "protocol/reply.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

class QEventLoop;

namespace winscreen {

// The session's own texts: English, or Chinese under a Chinese locale.
struct SessionWords {
    Q_DECLARE_TR_FUNCTIONS(winscreen::SessionWords)
};

// Why a run stopped before its end, if it did.
struct Stop {
    enum class Cause {
        None,     // it ran to its end
        LostPort, // the port went away (words: which, and why)
        Signal,   // SIGINT, SIGTERM ... (signal: its number)
        Operator, // the operator asked in a window
    };
    Cause cause = Cause::None;
    int signal = 0;
    // "port /dev/ttyUSB0 lost: ...", "interrupted (SIGTERM)", "stopped by the operator".
    QString words;
    bool stopped() const { return cause != Cause::None; }
};

// The stop a signal or the operator asks for.
Stop signalStop(int signal);
Stop operatorStop();

// How a line is run.
struct SessionOptions {
    bool dryRun = false; // open no port: the frames go to the tap alone
    QString logFile;     // every block appended here, decoded
    bool echo = false;   // every block on standard error, decoded
    // Told (on the line's thread) that the log file stopped taking lines.
    std::function<void(const QString& path, const QString& reason)> logFailed;
    // Told of every block on the line (a dry run's frames too), on the
    // line's thread: a dry run's printer, a window's log.
    TrafficObserver* tap = nullptr;
};

// How long a parameter change waits, and how often it tries again.
struct WaitOptions {
    int retries = 3;
    int timeoutMs = 3000;
    // Whether a try after one that went unanswered goes to the new address
    // (every other try): it finds a screen that took the change but whose
    // reply was lost, and it reprograms whatever screen is at the new
    // address already. Off: every try goes to the address the operator named.
    bool retryAtNewAddress = false;
};

// One frame of a parameter change: where it went, when (from the change's
// first frame), and whether it is the one that was answered.
struct ParameterTry {
    quint8 address = 0;
    qint64 atMs = 0;
    bool toNewAddress = false;
};

// A text of a context in some language (the words of a sheet's run follow
// the sheet's language); empty: the program's own.
using WordsIn = std::function<QString(const char* context, const char* source)>;

// How a parameter change ended.
struct ParameterOutcome {
    enum class Status {
        Confirmed, // a success reply named the new address
        NoReply,   // no try was confirmed
        // A success reply came after a try sent to the new address: a
        // screen there answered, perhaps another one than the one named.
        AnsweredAtNewAddress,
        PortLost,    // the port went away while waiting
        Interrupted, // stopped by a signal or the operator while waiting
    };
    Status status = Status::NoReply;
    int tries = 0;        // frames sent
    int confirmedTry = 0; // which one was answered (1 the first)
    qint64 ms = 0;        // from the first frame to the end
    quint8 newAddress = 0;
    QList<ParameterTry> log; // every frame sent, in order
    // "answered at try 2, 11 ms" for -v and the results' detail.
    QString describe(const WordsIn& words = {}) const;
};

class Session : public QObject {
public:
    // Who takes SIGINT and SIGTERM: the session itself, or a caller that
    // hands them on with interrupt() (several lines at once, a window).
    enum class Signals { Watched, Forwarded };
    // A session on the port named, not open yet; throws Refusal when the
    // log file cannot be written.
    Session(const SessionOptions& options, const QString& portName, Signals signalHandling);
    ~Session() override;
    // Opens the port, or for a dry run nothing; the reason when it will not
    // open. A signal while it opens ends the run (mustStop), not the open.
    Outcome<void> open();
    // Ends the run after the frame in flight, as the signal would; gives up
    // a wait of the line at once. Callable from any thread; the first stop
    // asked for is the one the run keeps.
    void interrupt(int signal) { ask(signalStop(signal)); }
    void stopByOperator() { ask(operatorStop()); }
    void ask(const Stop& stop);
    // The name the line's entries carry in a shared log ("tcp://host:4001"),
    // when a run has more than one line.
    void nameLineInLog(const QString& name) { m_traffic.setLineName(name); }
    ScreenLink& link() { return m_port.link(); }
    bool dryRun() const { return m_dryRun; }
    QString portName() const { return m_portName; }
    TrafficLog& traffic() { return m_traffic; }

    // Sends the parameter frame to the screen's address and waits up to
    // timeoutMs for the success reply naming the new address, gathered
    // across deliveries (one reply, not pieces of several). Without one it
    // tries again, up to retries more times, at the same address; with
    // retryAtNewAddress every other try goes to the new address, and a reply
    // that comes after such a try is AnsweredAtNewAddress, never a
    // confirmation. Each try is a note in the traffic log. A dry run sends
    // the frame once and waits for nothing.
    ParameterOutcome changeParameters(const ParameterValues& values, const WaitOptions& wait);

    // Lets the frames written so far leave (at most DrainMs), then takes in
    // what happened meanwhile (a lost port, a signal). False when the run
    // must stop; a line that takes nothing stops it too.
    bool settle();
    // Whether every frame written had left at the last settle (a dry run: yes).
    bool allLeft() const { return m_allLeft; }
    // Whether the server reset the connection, during the run or at the
    // close: what it had not read of the frames that left is lost.
    bool resetAtClose() const { return m_resetAtClose; }
    // Whether the run must stop: its port was lost, or a stop was asked for.
    bool mustStop() const;
    // Why: a lost port before a stop asked for.
    Stop stop() const;
    // How long settle waits for the frames written to leave.
    static constexpr int DrainMs = 3000;
    // How long a reply whose last bytes may begin another waits for more
    // bytes before it is taken as whole.
    static constexpr int QuietMs = 250;
    // Closes the port after what is queued has left; a server that reset
    // the connection at the close (it had stopped reading) is a lost port.
    void close();

private:
    // Runs the event loop until a delivery, a lost port or a signal, or until
    // deadlineMs on the clock of the run.
    void waitUntil(qint64 deadlineMs);

    // A delivery: the bytes after the frame awaited go to the replies; those
    // from before it are noted in the log and dropped.
    void take(const Delivery& delivery);
    void quitWaiting();

    // The log outlives the port, whose link tells it of every block.
    TrafficLog m_traffic;
    ScreenPort m_port;
    ReplyGatherer m_replies;
    quint64 m_awaitFrom = 0;  // the number of the first block whose answer is awaited; 0 none
    quint64 m_newFrom = 0;    // the number of the first try sent to the new address; 0 none
    qint64 m_lastBytesAt = 0; // when bytes were last taken as an answer, on m_clock
    QElapsedTimer m_clock;
    bool m_dryRun = false;
    bool m_allLeft = true;
    bool m_resetAtClose = false;
    QString m_portName;
    QString m_lostReason;
    mutable QMutex m_askedMutex;
    Stop m_asked; // guarded by m_askedMutex
    std::unique_ptr<SignalWatch> m_watch;
    QEventLoop* m_waiting = nullptr;
};

// Attaches the traffic log that the options ask for to a source of blocks;
// throws Refusal when its file cannot be written.
void attachTrafficLog(const SessionOptions& options, TrafficObservers& observers, TrafficLog& log);

} // namespace winscreen
