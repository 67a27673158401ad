#pragma once
// What every sending command of winscreenctl shares: its options read by the
// window's rules, the port opened (or a dry run), the link, waiting for a
// screen on a real line (replies in pieces, replies lost, a port that goes
// away, Ctrl+C), and the bad-input convention (one line on standard error
// naming the option, exit status 2, nothing written to any port).

#include "link/fields.h"
#include "link/screenport.h"
#include "link/trafficlog.h"
#include "protocol/reply.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QEventLoop;
class QSocketNotifier;

namespace winscreen::ctl {

// The command line's own texts: English, or Chinese under a Chinese locale.
// The machine words (result words, CSV headers) stay as they are.
struct Ctl {
    Q_DECLARE_TR_FUNCTIONS(winscreen::ctl::Ctl)
};

// Exit statuses.
constexpr int Done = 0;
constexpr int Failed = 1;      // a file or the line failed
constexpr int BadInput = 2;    // refused before anything was written
constexpr int NoAnswer = 3;    // the screen or module did not confirm in time
constexpr int LostPort = 4;    // the port went away during the run
// A run ended by SIGINT or SIGTERM exits 128 + the signal's number (130, 143).

// Bad input: what the operator gave, and why it cannot be used.
struct Refusal {
    QString message; // e.g. "--address: 'abc' is not a valid integer value"
};

// "interrupted (SIGTERM)": how a run stopped by a signal says so.
QString interruptedWords(int signal);

// Text from outside (arguments, sheet cells, file and port names) made safe
// for a terminal: control characters become \n, \r, \t or \xNN.
QString escapedControls(const QString& text);
// One line on standard output or standard error, its control characters escaped.
void sayOut(const QString& line);
void sayErr(const QString& line);

// An integer option as the window converts its field; throws Refusal.
int integerOption(const QCommandLineParser& parser, const QString& name);
// An integer option that must lie in [low, high]; throws Refusal.
int boundedOption(const QCommandLineParser& parser, const QString& name, int low, int high);
// A comma list of three integers (the radio masks); throws Refusal.
std::array<quint8, 3> masksOption(const QCommandLineParser& parser, const QString& name);

// Prints each block written as upper-case hexadecimal pairs, one line a block.
class HexPrinter : public TrafficObserver {
public:
    void traffic(Direction direction, Channel channel, const QByteArray& bytes) override;
};

// How a parameter change ended.
struct ParameterOutcome {
    enum class Status {
        Confirmed,   // a success reply named the new address
        NoReply,     // no try was confirmed
        PortLost,    // the port went away while waiting
        Interrupted, // SIGINT or SIGTERM while waiting
    };
    Status status = Status::NoReply;
    int tries = 0;        // frames sent
    int confirmedTry = 0; // which one was answered (1 the first)
    qint64 ms = 0;        // from the first frame to the end
    // "try 2 to 11 (new address)" for -v and the results' detail.
    QString describe() const;
};

// SIGINT and SIGTERM handed to caught on this thread's event loop for as long
// as the watch lives, instead of ending the process; afterwards they end it
// as usual.
class SignalWatch {
public:
    explicit SignalWatch(std::function<void(int)> caught);
    ~SignalWatch();
    // Raised by the signal handler itself, for waits that run no event loop.
    static const std::atomic<bool>* caughtFlag();
    // The last signal caught (SIGINT, SIGTERM), 0 for none.
    static int lastSignal();

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

class Session : public QObject {
public:
    // Who takes SIGINT and SIGTERM: the session itself, or a caller that
    // hands them on with interrupt() (several lines at once).
    enum class Signals { Watched, Forwarded };
    // Opens the port named by --port, or none for --dry-run; throws Refusal
    // when the port is missing or will not open. From then on (and while it
    // opens) SIGINT and SIGTERM end the run after the frame in flight instead
    // of the process.
    explicit Session(const QCommandLineParser& parser);
    // A session on the port named (a site sheet's line), not open yet.
    Session(const QCommandLineParser& parser, const QString& portName, Signals signalHandling);
    ~Session() override;
    // Opens the port, or for a dry run nothing; throws Refusal when it will
    // not open. A signal while it opens ends the run (mustStop), not the open.
    void open();
    // Ends the run after the frame in flight, as the signal would; gives up
    // a wait of the line at once. Callable from any thread.
    void interrupt(int signal);
    // The name the line's entries carry in a shared log ("tcp://host:4001"),
    // when a run has more than one line.
    void nameLineInLog(const QString& name) { m_traffic.setLineName(name); }
    ScreenLink& link() { return m_port.link(); }
    bool dryRun() const { return m_dryRun; }
    QString portName() const { return m_portName; }
    TrafficLog& traffic() { return m_traffic; }

    // Sends the parameter frame and waits up to timeoutMs for the success
    // reply naming the new address, gathered across deliveries. Without one
    // it tries again, up to retries more times, alternating between the new
    // address and the old one: a screen that took the change but whose reply
    // was lost answers only at its new address, one whose frame was lost only
    // at its old one. Each try is a note in the traffic log. A dry run sends
    // the frame once and waits for nothing.
    ParameterOutcome changeParameters(const ParameterValues& values, int retries, int timeoutMs);

    // Lets the frames written so far leave (at most DrainMs), then takes in
    // what happened meanwhile (a lost port, a signal). False when the run
    // must stop; a line that takes nothing stops it too.
    bool settle();
    // Whether every frame written had left at the last settle (a dry run: yes).
    bool allLeft() const { return m_allLeft; }
    // Whether the close found the server had reset the connection: what it
    // had not read of the frames that left is lost.
    bool resetAtClose() const { return m_resetAtClose; }
    // Why the run must stop, if it must: the lost port's reason or the signal.
    bool mustStop() const { return !m_lostReason.isEmpty() || m_signal != 0; }
    // How long settle waits for the frames written to leave.
    static constexpr int DrainMs = 3000;
    QString stopReason() const;
    // The exit status that goes with the stop: LostPort or 128 + signal.
    int stopStatus() const;
    // Closes the port after what is queued has left; a server that reset
    // the connection at the close (it had stopped reading) is a lost port.
    void close();
    // The end of a command that only writes: lets the frames leave and closes
    // the port; Done, or the stop's status with its reason on standard error.
    int finish(const char* command);

private:
    // Runs the event loop until a delivery, a lost port or a signal, or until
    // deadlineMs on the clock of the run.
    void waitUntil(qint64 deadlineMs);

    // A delivery: the bytes after the frame awaited go to the replies; those
    // from before it are noted in the log and dropped.
    void take(const Delivery& delivery);
    void quitWaiting();

    // The log outlives the port, whose link tells it of every block.
    HexPrinter m_printer;
    TrafficLog m_traffic;
    ScreenPort m_port;
    ReplyGatherer m_replies;
    quint64 m_awaitFrom = 0; // the number of the first block whose answer is awaited; 0 none
    bool m_dryRun = false;
    bool m_allLeft = true;
    bool m_resetAtClose = false;
    bool m_parsedPort = false; // the port came from --port
    QString m_portName;
    QString m_lostReason;
    std::atomic<int> m_signal{0};
    std::unique_ptr<SignalWatch> m_watch;
    QEventLoop* m_waiting = nullptr;
};

// The options every sending command has: --port, --dry-run, --log and -v.
void addLineOptions(QCommandLineParser& parser);
// --retries and --timeout, for the commands that wait for a confirmation.
void addWaitOptions(QCommandLineParser& parser);
struct WaitOptions {
    int retries = 3;
    int timeoutMs = 3000;
};
WaitOptions waitOptions(const QCommandLineParser& parser);
// Attaches the traffic log that --log FILE and -v ask for to a source of blocks.
void attachTrafficLog(const QCommandLineParser& parser, TrafficObservers& observers, TrafficLog& log);

// Where --folder looks for glyph files: the folder given, or without the
// option WinNoPic in the working folder, then (an installed program) the
// user's own glyph folder, which the window uses, and the glyphs installed
// with the program.
QStringList glyphFolders(const QCommandLineParser& parser);

// Runs a command's body: a Refusal becomes one line on standard error and
// exit status 2; --help prints the options.
int runCommand(const char* command, QCommandLineParser& parser, const QStringList& arguments,
               const std::function<int()>& body);

} // namespace winscreen::ctl
