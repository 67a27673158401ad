/*
 * Carries a command from its options to an exit status: runCommand parses them and runs the body,
 * and a Session holds the port, the traffic log and the wait for a screen's reply. Bytes arrive by
 * the port's delivered signal, take passes on those that can be an answer, and changeParameters
 * reads them from m_replies between runs of a nested event loop. A lost port sets m_lostReason and
 * a signal sets m_signal; mustStop looks at both, and the waits end on either. A session made with
 * a port name needs open before it sends, and finish settles before it closes.
 */
#include "ctl/session.h"

#include "serial/transport.h"

#include "ctl/commands.h"
#include "settings/installed.h"

#include "protocol/conversion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace winscreen::ctl {

// Works on UTF-16 units; surrogates lie above the ranges tested, so characters outside the basic
// plane pass unchanged. A backslash is not doubled, so a typed \n and a real line break look the
// same in the result.
QString escapedControls(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The three named controls come before the range test because they lie below 0x20 as well.
        // The others get two digits: 0x07 becomes \x07 and 0x9B becomes \x9B.
        if (u == u'\n')
            out += QStringLiteral("\\n");
        else if (u == u'\r')
            out += QStringLiteral("\\r");
        else if (u == u'\t')
            out += QStringLiteral("\\t");
        else if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
            out += QStringLiteral("\\x") + QString::number(u, 16).toUpper().rightJustified(2, u'0');
        else
            out += c;
    }
    return out;
}

// The text is escaped before the line break is added, so one call gives one line whatever the text
// holds. The flush lets a reader on a pipe see it at once.
void sayOut(const QString& line) {
    std::printf("%s\n", escapedControls(line).toLocal8Bit().constData());
    std::fflush(stdout);
}

void sayErr(const QString& line) {
    std::fprintf(stderr, "%s\n", escapedControls(line).toLocal8Bit().constData());
    std::fflush(stderr);
}

// A conversion error becomes a Refusal that names the option, so a command body run by runCommand
// has nothing to catch.
int integerOption(const QCommandLineParser& parser, const QString& name) {
    try {
        return strToInt(parser.value(name));
    } catch (const ConversionError& e) {
        throw Refusal{QStringLiteral("--%1: %2").arg(name, e.message())};
    }
}

// split keeps empty parts, so '1,2,' counts as three and its empty last part goes on to
// checkedInteger; '1,2' is refused here.
std::array<quint8, 3> masksOption(const QCommandLineParser& parser, const QString& name) {
    const QStringList parts = parser.value(name).split(u',');
    if (parts.size() != 3)
        throw Refusal{Ctl::tr("--%1: three numbers separated by commas, not '%2'").arg(name, parser.value(name))};
    std::array<quint8, 3> masks{};
    for (int i = 0; i < 3; ++i) {
        try {
            // The range is given to the check before the cast, which alone would turn 256 into 0.
            masks[size_t(i)] = quint8(checkedInteger(name, parts[i].trimmed(), {0, 255}));
        } catch (const FieldRefusal& r) {
            throw Refusal{QStringLiteral("--%1: %2").arg(r.field, r.message)};
        }
    }
    return masks;
}

// Only written blocks are printed, the bytes 0A and FF as '0A FF'; received ones are passed over.
void HexPrinter::traffic(Direction direction, Channel, const QByteArray& bytes) {
    if (direction == Direction::Out)
        std::printf("%s\n", bytes.toHex(' ').toUpper().constData());
    std::fflush(stdout);
}

namespace {

// SIGINT and SIGTERM write their number here; the session's event loop reads it.
int signalPipe[2] = {-1, -1};

// Nothing here sets these two back, so after the first signal the flag stays true for the life of
// the process.
std::atomic<bool> signalCaught{false};
std::atomic<int> signalLast{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "set from a signal handler");

// Runs as a signal handler, so it keeps to lock-free atomics and write, which are allowed there.
// The number is stored before the flag: whoever sees the flag true finds the number already in
// place.
void onSignal(int number) {
    signalLast = number;
    signalCaught = true;
    const char b = char(number);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &b, 1);
}

} // namespace

// Only a confirmed change speaks of confirmedTry. The others give tries, the frames sent so far,
// which is also the try under way when the run was stopped.
QString ParameterOutcome::describe() const {
    switch (status) {
    case Status::Confirmed:
        return Ctl::tr("answered at try %1, %2 ms").arg(confirmedTry).arg(ms);
    case Status::NoReply:
        return Ctl::tr("no confirmation in %1 tries, %2 ms").arg(tries).arg(ms);
    case Status::PortLost:
        return Ctl::tr("port lost at try %1, %2 ms").arg(tries).arg(ms);
    case Status::Interrupted:
        return Ctl::tr("interrupted at try %1, %2 ms").arg(tries).arg(ms);
    }
    return {};
}

void addLineOptions(QCommandLineParser& parser) {
    parser.addOption({QStringLiteral("port"), Ctl::tr("The port: a serial device's name (ttyUSB0) or path, or a network serial server, tcp://HOST:PORT (raw) or rfc2217://HOST:PORT."), QStringLiteral("P")});
    parser.addOption({QStringLiteral("log"), Ctl::tr("Append every block written and received, decoded, to FILE."),
                      QStringLiteral("FILE")});
    parser.addOption({{QStringLiteral("v"), QStringLiteral("verbose")},
                      Ctl::tr("Show every block written and received, decoded, on standard error.")});
    parser.addOption({QStringLiteral("dry-run"),
                      Ctl::tr("Open no port: print each frame that would be written, one line of hexadecimal a frame.")});
}

// The defaults are text because they pass through the same conversion and range check as typed
// values.
void addWaitOptions(QCommandLineParser& parser) {
    parser.addOption({QStringLiteral("timeout"),
                      Ctl::tr("How long each try waits for the screen's success reply, ms (default 3000)."),
                      QStringLiteral("MS"), QStringLiteral("3000")});
    parser.addOption({QStringLiteral("retries"),
                      Ctl::tr("Tries after the first when no confirmation comes, alternating between the new "
                                     "address and the old one (default 3)."),
                      QStringLiteral("N"), QStringLiteral("3")});
}

// Zero retries is allowed and means a single try, while a timeout of 0 is refused. With the
// defaults an unanswered change makes 4 tries of 3000 ms, about 12 seconds.
WaitOptions waitOptions(const QCommandLineParser& parser) {
    WaitOptions w;
    w.timeoutMs = boundedOption(parser, QStringLiteral("timeout"), 1, 600000);
    w.retries = boundedOption(parser, QStringLiteral("retries"), 0, 100);
    return w;
}

int boundedOption(const QCommandLineParser& parser, const QString& name, int low, int high) {
    const int value = integerOption(parser, name);
    if (value < low || value > high)
        throw Refusal{Ctl::tr("--%1: %2 to %3, not %4").arg(name).arg(low).arg(high).arg(value)};
    return value;
}

namespace {
// A --log file stopped taking lines during the command: it exits 1 after its work.
std::atomic<bool> logFileFailed{false}; // set from each line's thread
} // namespace

void attachTrafficLog(const QCommandLineParser& parser, TrafficObservers& observers, TrafficLog& log) {
    if (parser.isSet(QStringLiteral("log")))
        if (const FileWrite opened = log.setLogFile(parser.value(QStringLiteral("log"))); !opened.ok)
            throw Refusal{Ctl::tr("--log: cannot write %1: %2").arg(parser.value(QStringLiteral("log")), opened.reason)};
    // A file that cannot be opened was refused above; this is for one that fails later. The
    // command goes on, and runCommand reads the flag at the end to turn Done into Failed.
    QObject::connect(&log, &TrafficLog::logFileFailed, &log, [&log](const QString& reason) {
        logFileFailed = true;
        sayErr(Ctl::tr("winscreenctl: --log: cannot write %1: %2; the log is incomplete from here")
                   .arg(log.logFilePath(), reason));
    });
    log.setEcho(parser.isSet(QStringLiteral("verbose")));
    if (parser.isSet(QStringLiteral("log")) || parser.isSet(QStringLiteral("verbose")))
        observers.add(&log);
}

// Once the delegated constructor returns, the object counts as built, so a Refusal thrown by open
// still runs the destructor and ends the signal watch. m_parsedPort is set before open because the
// refusal's wording depends on it.
Session::Session(const QCommandLineParser& parser)
    : Session(parser, parser.value(QStringLiteral("port")), Signals::Watched) {
    m_parsedPort = true;
    open();
}

Session::Session(const QCommandLineParser& parser, const QString& portName, Signals signalHandling)
    : m_dryRun(parser.isSet(QStringLiteral("dry-run")))
    , m_portName(portName) {
    // Attached before the dry-run test, so --log and -v work without a port too.
    attachTrafficLog(parser, link().observers(), m_traffic);
    if (m_dryRun) {
        link().setDryRun(true);
        link().addObserver(&m_printer);
        // A dry run leaves before the watch is made, so signals end the process as usual.
        return;
    }
    QObject::connect(&m_port, &ScreenPort::delivered, this, &Session::take);
    // The first reason is kept, as later losses may only follow from it. A wait in progress ends
    // now instead of running to its timeout.
    QObject::connect(&m_port, &ScreenPort::lost, this, [this](const QString& reason) {
        if (m_lostReason.isEmpty())
            m_lostReason = reason;
        quitWaiting();
    });
    QObject::connect(&m_port, &ScreenPort::bytesDropped, this, [this](qint64 count) {
        m_traffic.note(Ctl::tr("%1 received bytes dropped: they came faster than they could be taken").arg(count));
    });
    // The watch comes before the open: a signal while a server is looked up
    // or connected to ends the run too.
    if (signalHandling == Signals::Watched)
        m_watch = std::make_unique<SignalWatch>([this](int signal) { interrupt(signal); });
}

// May return without an open port and without throwing: in a dry run, or when a signal came before
// or during the open. A caller has to ask mustStop before it counts on the port.
void Session::open() {
    if (m_dryRun)
        return;
    if (m_portName.isEmpty())
        throw Refusal{Ctl::tr("--port: no port given (or --dry-run)")};
    if (m_signal != 0)
        return;
    if (const Outcome<void> opened = m_port.open(m_portName); !opened) {
        if (m_signal != 0)
            return; // given up: the run ends as interrupted
        throw Refusal{QStringLiteral("%1: %2").arg(m_parsedPort ? QStringLiteral("--port") : QStringLiteral("port"),
                                                   opened.reason())};
    }
    if (isNetworkPort(m_portName))
        m_traffic.setLineDescription(m_port.lineDescription());
    if (const qint64 stale = m_port.staleAtOpen(); stale > 0)
        m_traffic.note(Ctl::tr("%1 bytes came at once on connecting (what the server's line held): dropped").arg(stale));
}

void Session::take(const Delivery& delivery) {
    if (m_awaitFrom == 0)
        return; // no answer awaited: the bytes are in the log as they came
    // What after leaves out came before the awaited block: of 20 bytes delivered with 12 fresh, 8
    // are stale and only get a note.
    const QByteArray fresh = delivery.after(m_awaitFrom);
    if (const qsizetype stale = delivery.bytes.size() - fresh.size(); stale > 0) {
        // m_awaitFrom is lastWrite plus one, so 1 means that nothing had been written when the
        // change began.
        if (delivery.writesBefore == 0 && m_awaitFrom <= 1)
            m_traffic.note(Ctl::tr("%1 bytes came before anything was sent (a server replaying what its line held): "
                                   "not taken as an answer").arg(stale));
        else
            m_traffic.note(Ctl::tr("%1 bytes came before the frame awaited: not taken as its answer").arg(stale));
    }
    // The wait is ended even when fresh is empty or holds part of a reply; changeParameters then
    // finds no success and waits again for the time left.
    m_replies.add(fresh);
    quitWaiting();
}

// m_waiting is null outside waitUntil, so a quit that was queued and runs late does nothing.
void Session::quitWaiting() {
    if (m_waiting)
        m_waiting->quit();
}

Session::~Session() = default;

void Session::interrupt(int signal) {
    int none = 0;
    // Only the first signal is kept: a SIGTERM after a SIGINT still ends the run with 130.
    m_signal.compare_exchange_strong(none, signal);
    m_port.cancel(); // a wait of the line ends within 50 ms
    // Queued so that it runs on the session's own thread, the one that sets and clears m_waiting.
    QMetaObject::invokeMethod(this, [this] { quitWaiting(); }, Qt::QueuedConnection);
}

// The socket pair is made once and kept for later watches. The handlers are installed last, when
// there is a pipe to write to and a notifier to read it.
SignalWatch::SignalWatch(std::function<void(int)> caught) {
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return; // without the pipe the signals keep their default: the run just ends
    m_notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    // This runs from the event loop and not in the handler, so caught is free to allocate, lock or
    // log. One byte is read each time; if more are waiting, the notifier fires again.
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [caught] {
        char b = 0;
        if (::read(signalPipe[0], &b, 1) == 1)
            caught(static_cast<unsigned char>(b));
    });
    struct sigaction action{};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls that can be restarted go on after the handler instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

const std::atomic<bool>* SignalWatch::caughtFlag() { return &signalCaught; }

int SignalWatch::lastSignal() { return signalLast; }

SignalWatch::~SignalWatch() {
    // Past the watch a signal ends the process as usual.
    if (m_notifier) {
        // The default is set for the whole process, so two watches must not overlap: the end of
        // one would take the signals from the other. Without a notifier no handler was installed
        // and there is nothing to undo.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
}

QString interruptedWords(int signal) {
    if (signal == SIGINT)
        return Ctl::tr("interrupted (SIGINT)");
    if (signal == SIGTERM)
        return Ctl::tr("interrupted (SIGTERM)");
    return Ctl::tr("interrupted (signal %1)").arg(signal);
}

QString Session::stopReason() const {
    if (!m_lostReason.isEmpty())
        return Ctl::tr("port %1 lost: %2").arg(m_portName, m_lostReason);
    return m_signal ? interruptedWords(m_signal) : QString();
}

// Tests the lost port first, as stopReason does, so the words and the status agree when both
// happened. SIGTERM is 15 and gives 143.
int Session::stopStatus() const {
    if (!m_lostReason.isEmpty())
        return LostPort;
    return m_signal ? 128 + m_signal.load() : Done;
}

// The argument is the time left in milliseconds, not a reading of the clock; a negative one counts
// as 0.
void Session::waitUntil(qint64 deadlineMs) {
    if (mustStop())
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(int(std::max<qint64>(deadlineMs, 0)));
    m_waiting = &loop;
    // Asked again now that m_waiting is set, because a quit before exec has no effect. An
    // interrupt after this test is still queued, and exec delivers it.
    if (!mustStop())
        loop.exec();
    // The loop is a local, so the pointer must not outlive this call.
    m_waiting = nullptr;
}

bool Session::settle() {
    if (!m_dryRun && !mustStop()) {
        const CommWorker::Drained drained = m_port.drain(DrainMs);
        m_allLeft = drained.open && drained.left == 0;
        // Bytes still queued count as a lost port only when nothing else has stopped the run;
        // otherwise a drain cut short by a signal would be reported as a loss.
        if (drained.open && drained.left > 0 && m_signal == 0 && m_lostReason.isEmpty()) {
            m_lostReason = isNetworkPort(m_portName)
                               ? Ctl::tr("%1 bytes still queued after %2 s: the server takes nothing").arg(drained.left).arg(DrainMs / 1000)
                               : Ctl::tr("%1 bytes still queued after %2 s: the line takes nothing").arg(drained.left).arg(DrainMs / 1000);
            m_traffic.note(m_lostReason);
        }
    }
    // A loss or a signal that happened meanwhile is queued: take it in.
    QCoreApplication::processEvents();
    return !mustStop();
}

// Does nothing when the port is not open, so a second call is harmless.
void Session::close() {
    if (m_dryRun || !m_port.isOpen())
        return;
    // What is queued leaves first, unless the line already took nothing or
    // the run was interrupted: then it is reset at once.
    const LineTransport::Closed closed = m_port.close(mustStop() ? 0 : CommWorker::FlushMs);
    if (closed.neverLeft > 0)
        m_traffic.note(Ctl::tr("closed: %1 bytes never left").arg(closed.neverLeft));
    if (closed.loss) {
        m_resetAtClose = true;
        m_traffic.note(Ctl::tr("closed: %1; what it had not read is lost").arg(portLossWords(*closed.loss)));
        // An earlier reason stays. Setting one here makes mustStop true after the close, which is
        // why finish asks only then.
        if (m_lostReason.isEmpty())
            m_lostReason = portLossWords(*closed.loss);
    }
}

int Session::finish(const char* command) {
    settle();
    close(); // a server that threw the frames away says so here
    if (!mustStop())
        return Done;
    sayErr(QStringLiteral("winscreenctl %1: %2").arg(QLatin1String(command), stopReason()));
    return stopStatus();
}

// Sends the frame up to 1 + retries times and after each waits for a success reply that fits.
// Going from address 2 to 11 with 3 retries, the tries go to 2, 11, 2 and 11; when both addresses
// are equal, all go to that one.
ParameterOutcome Session::changeParameters(const ParameterValues& values, int retries, int timeoutMs) {
    ParameterOutcome outcome;
    QElapsedTimer clock;
    clock.start();
    // Nothing is awaited in a dry run, so the status keeps its NoReply default.
    if (m_dryRun) {
        link().sendParameters(values);
        outcome.tries = 1;
        return outcome;
    }
    const quint8 newAddress = low8(values.newAddress);
    const quint8 oldAddress = low8(values.address);
    // Only what comes after this change's first frame can answer it.
    m_replies.clear();
    // Set before the first frame is written: take drops whatever arrives while this is 0.
    m_awaitFrom = m_port.lastWrite() + 1;
    QList<quint8> sentTo; // the addresses the tries went to: a reply names one of them
    const int tries = 1 + std::max(retries, 0);
    for (int t = 0; t < tries && !mustStop(); ++t) {
        // Odd tries (the 2nd, 4th ...) go to the new address.
        ParameterValues v = values;
        const bool toNew = t % 2 == 1 && newAddress != oldAddress;
        if (toNew)
            v.address = newAddress;
        m_traffic.note(Ctl::tr("parameters, try %1 of %2, to %3 (%4 address), waiting %5 ms")
                           .arg(t + 1).arg(tries).arg(toNew ? newAddress : oldAddress)
                           .arg(toNew ? QStringLiteral("new") : QStringLiteral("old")).arg(timeoutMs));
        // A reply is matched against every address tried so far. If the screen took try 1 but its
        // reply was lost, it answers try 2 as 11 to 11, which fits only because 11 is in the list.
        if (!sentTo.contains(quint8(v.address)))
            sentTo << quint8(v.address);
        link().sendParameters(v);
        outcome.tries = t + 1;
        const qint64 deadline = clock.elapsed() + timeoutMs;
        // A reply to any earlier try counts as well: it names the new address too.
        bool confirmed = false;
        for (;;) {
            // One delivery may complete several replies, so all are taken until one fits. This
            // comes before the deadline test, so a reply that arrived just in time still counts,
            // even if the port was lost meanwhile.
            while (const std::optional<SuccessReply> r = m_replies.takeNextSuccess()) {
                if (r->newAddress == newAddress && sentTo.contains(r->oldAddress)) {
                    confirmed = true;
                    break;
                }
                m_traffic.note(Ctl::tr("a success reply of the screen at %1 (now at %2) is not this change's answer: ignored")
                                   .arg(r->oldAddress).arg(r->newAddress));
            }
            if (confirmed || mustStop() || clock.elapsed() >= deadline)
                break;
            // Returns on any delivery, not only on a full reply, so the time left is worked out
            // anew on each round.
            waitUntil(deadline - clock.elapsed());
        }
        if (confirmed) {
            outcome.status = ParameterOutcome::Status::Confirmed;
            outcome.confirmedTry = t + 1;
            break;
        }
    }
    // From here on received bytes are no longer gathered as replies.
    m_awaitFrom = 0;
    outcome.ms = clock.elapsed();
    // A confirmation stands even if the port was lost or a signal came after it. Otherwise the
    // loss is named before the signal, as in stopReason.
    if (outcome.status != ParameterOutcome::Status::Confirmed) {
        if (!m_lostReason.isEmpty())
            outcome.status = ParameterOutcome::Status::PortLost;
        else if (m_signal)
            outcome.status = ParameterOutcome::Status::Interrupted;
    }
    m_traffic.note(Ctl::tr("parameters for %1 -> %2: %3").arg(oldAddress).arg(newAddress).arg(outcome.describe()));
    return outcome;
}

// A folder given by the operator is the only one returned. Without it the option's default comes
// first, then the user's folder if there is one, then the installed one.
QStringList glyphFolders(const QCommandLineParser& parser) {
    const QString folder = parser.value(QStringLiteral("folder"));
    if (parser.isSet(QStringLiteral("folder")))
        return {folder};
    QStringList folders{folder};
    if (const QString user = userGlyphFolder(); !user.isEmpty())
        folders.append(user);
    folders.append(installedGlyphFolder());
    return folders;
}

int runCommand(const char* command, QCommandLineParser& parser, const QStringList& arguments,
               const std::function<int()>& body) {
    parser.addHelpOption();
    // parse reports an error and returns, where process would end the program itself; so the
    // message and the status stay in this function.
    if (!parser.parse(arguments)) {
        sayErr(QStringLiteral("winscreenctl %1: %2").arg(QLatin1String(command), parser.errorText()));
        return BadInput;
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        std::printf("%s", qPrintable(commandHelp(QString::fromLatin1(command), parser)));
        return Done;
    }
    if (!parser.positionalArguments().isEmpty() && std::string_view(command) != "site") {
        sayErr(Ctl::tr("winscreenctl %1: unexpected '%2'").arg(QLatin1String(command), parser.positionalArguments().front()));
        return BadInput;
    }
    try {
        const int status = body();
        // Only a success is lowered to Failed by an incomplete log; a status such as NoAnswer or
        // LostPort says more and is kept.
        return status == Done && logFileFailed ? Failed : status;
    } catch (const Refusal& r) {
        sayErr(QStringLiteral("winscreenctl %1: %2").arg(QLatin1String(command), r.message));
        return BadInput;
    }
}

} // namespace winscreen::ctl
