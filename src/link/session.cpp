/*
 * Runs one line from open to close and changes a screen's parameters over it, trying again until a
 * success reply is accepted, the tries run out or the run must stop. Waiting happens in a nested
 * event loop: deliveries, a lost port and a stop asked for wake it through quitWaiting, and the
 * woken code looks at the replies and mustStop again. Blocks written are numbered, and the numbers
 * decide which received bytes may count as an answer. The first loss and the first stop asked for
 * are kept.
 */
#include "link/session.h"

#include "link/portwords.h"
#include "serial/transport.h"
#include "text/conversion.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <csignal>

namespace winscreen {

namespace {

// "interrupted (SIGTERM)": how a run stopped by a signal says so.
QString interruptedWords(int signal) {
    if (signal == SIGINT) return SessionWords::tr("interrupted (SIGINT)");
    if (signal == SIGTERM) return SessionWords::tr("interrupted (SIGTERM)");
    return SessionWords::tr("interrupted (signal %1)").arg(signal);
}

} // namespace

Stop signalStop(int signal) {
    return {Stop::Cause::Signal, signal, interruptedWords(signal)};
}

Stop operatorStop() {
    return {Stop::Cause::Operator, 0, SessionWords::tr("stopped by the operator")};
}

QString ParameterOutcome::describe(const WordsIn& words) const {
    // The text is looked up when say is called, through words or the program's own translation.
    // QT_TRANSLATE_NOOP only marks the literal for lupdate, which could not find it through say's
    // parameter.
    const auto say = [&](const char* source) {
        return words ? words("winscreen::SessionWords", source) : SessionWords::tr(source);
    };
    switch (status) {
    case Status::Confirmed:
        return say(QT_TRANSLATE_NOOP("winscreen::SessionWords", "answered at try %1, %2 ms"))
            .arg(confirmedTry)
            .arg(ms);
    case Status::NoReply:
        return say(QT_TRANSLATE_NOOP("winscreen::SessionWords",
                                     "no confirmation in %1 tries, %2 ms"))
            .arg(tries)
            .arg(ms);
    case Status::AnsweredAtNewAddress:
        return say(QT_TRANSLATE_NOOP("winscreen::SessionWords",
                                     "a screen at %1 answered (it may be another screen): try "
                                     "%2, %3 ms"))
            .arg(newAddress)
            .arg(confirmedTry)
            .arg(ms);
    case Status::PortLost:
        return say(QT_TRANSLATE_NOOP("winscreen::SessionWords", "port lost at try %1, %2 ms"))
            .arg(tries)
            .arg(ms);
    case Status::Interrupted:
        return say(QT_TRANSLATE_NOOP("winscreen::SessionWords", "interrupted at try %1, %2 ms"))
            .arg(tries)
            .arg(ms);
    }
    return {};
}

// A log file that cannot be opened throws before log joins the observers, so nothing stays
// attached. Without a file or echo the log is told of no blocks.
void attachTrafficLog(const SessionOptions& options, TrafficObservers& observers, TrafficLog& log) {
    if (!options.logFile.isEmpty())
        if (const FileWrite opened = log.setLogFile(options.logFile); !opened.ok)
            throw Refusal{
                SessionWords::tr("--log: cannot write %1: %2").arg(options.logFile, opened.reason)};
    // The callback is copied into the lambda because options may be gone when the file fails; log
    // as the context object ends the connection with it.
    if (options.logFailed)
        QObject::connect(&log, &TrafficLog::logFileFailed, &log,
                         [&log, failed = options.logFailed](const QString& reason) {
                             failed(log.logFilePath(), reason);
                         });
    log.setEcho(options.echo);
    if (!options.logFile.isEmpty() || options.echo) observers.add(&log);
}

Session::Session(const SessionOptions& options, const QString& portName, Signals signalHandling)
    : m_dryRun(options.dryRun)
    , m_portName(portName) {
    attachTrafficLog(options, link().observers(), m_traffic);
    if (options.tap) link().addObserver(options.tap);
    // A dry run needs neither the port's signals nor the signal watch, so the rest is skipped; the
    // log and the tap are attached by now and still see its frames.
    if (m_dryRun) {
        link().setDryRun(true);
        return;
    }
    QObject::connect(&m_port, &ScreenPort::delivered, this, &Session::take);
    QObject::connect(&m_port, &ScreenPort::lost, this, [this](const PortLoss& loss) {
        if (m_lostReason.isEmpty()) m_lostReason = portLossWords(loss);
        // A server that reset the connection threw away what it had not
        // read, as at a close: frames known only to have reached its TCP may
        // never have reached the line.
        if (loss.cause == PortLoss::Reset) m_resetAtClose = true;
        quitWaiting();
    });
    QObject::connect(&m_port, &ScreenPort::bytesDropped, this, [this](qint64 count) {
        m_traffic.note(
            SessionWords::tr("%1 received bytes dropped: they came faster than they could be taken")
                .arg(count));
    });
    // The watch comes before the open: a signal while a server is looked up
    // or connected to ends the run too.
    if (signalHandling == Signals::Watched)
        m_watch = std::make_unique<SignalWatch>([this](int signal) { interrupt(signal); });
}

Outcome<void> Session::open() {
    if (m_dryRun) return {};
    if (m_portName.isEmpty())
        return Outcome<void>::failure(SessionWords::tr("no port given (or --dry-run)"));
    // A stop that came first is no failure of the port: success is returned, so a caller has to
    // ask mustStop before using the line.
    if (mustStop()) return {};
    if (const Outcome<void> opened = m_port.open(m_portName); !opened) {
        if (mustStop()) return {}; // given up: the run ends as interrupted
        return opened;
    }
    if (isNetworkPort(m_portName)) m_traffic.setLineDescription(m_port.lineDescription());
    if (const qint64 stale = m_port.staleAtOpen(); stale > 0)
        m_traffic.note(
            SessionWords::tr(
                "%1 bytes came at once on connecting (what the server's line held): dropped")
                .arg(stale));
    return {};
}

void Session::take(const Delivery& delivery) {
    if (m_awaitFrom == 0) return; // no answer awaited: the bytes are in the log as they came
    // If 4 blocks were written before the change, m_awaitFrom is 5, and bytes that came before
    // block 5 was written are left out of fresh.
    const QByteArray fresh = delivery.after(m_awaitFrom);
    if (const qsizetype stale = delivery.bytes.size() - fresh.size(); stale > 0) {
        if (delivery.writesBefore == 0 && m_awaitFrom <= 1)
            m_traffic.note(SessionWords::tr("%1 bytes came before anything was sent (a server "
                                            "replaying what its line held): "
                                            "not taken as an answer")
                               .arg(stale));
        else
            m_traffic.note(
                SessionWords::tr("%1 bytes came before the frame awaited: not taken as its answer")
                    .arg(stale));
    }
    // The bytes after the first try at the new address are marked: a reply
    // among them may come from a screen that was there already.
    qsizetype markFrom = -1;
    // With 12 fresh bytes, the last 5 of them received after the new address was first tried,
    // markFrom is 12 - 5 = 7; -1 marks nothing.
    if (m_newFrom > 0)
        if (const QByteArray afterNew = delivery.after(m_newFrom); !afterNew.isEmpty())
            markFrom = fresh.size() - afterNew.size();
    m_replies.add(fresh, markFrom);
    if (!fresh.isEmpty()) m_lastBytesAt = m_clock.elapsed();
    quitWaiting();
}

void Session::quitWaiting() {
    if (m_waiting) m_waiting->quit();
}

Session::~Session() = default;

void Session::ask(const Stop& stop) {
    {
        // The stop is stored before the wake-up is posted, so a loop woken by it finds mustStop
        // true.
        const QMutexLocker lock(&m_askedMutex);
        if (!m_asked.stopped()) m_asked = stop;
    }
    m_port.cancel(); // a wait of the line ends within 50 ms
    // Queued because the caller may be on another thread, while m_waiting and its loop belong to
    // the session's own.
    QMetaObject::invokeMethod(
        this, [this] { quitWaiting(); }, Qt::QueuedConnection);
}

bool Session::mustStop() const {
    // Read without the lock, unlike m_asked: m_lostReason belongs to the session's thread, so
    // mustStop and stop are to be called there.
    if (!m_lostReason.isEmpty()) return true;
    const QMutexLocker lock(&m_askedMutex);
    return m_asked.stopped();
}

Stop Session::stop() const {
    if (!m_lostReason.isEmpty())
        return {Stop::Cause::LostPort, 0,
                SessionWords::tr("port %1 lost: %2").arg(m_portName, m_lostReason)};
    const QMutexLocker lock(&m_askedMutex);
    return m_asked;
}

// The argument is used as a span from now: the callers subtract the current clock themselves, and
// a negative rest becomes 0. The return does not say what ended the wait, so callers look again.
void Session::waitUntil(qint64 deadlineMs) {
    if (mustStop()) return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(int(std::max<qint64>(deadlineMs, 0)));
    m_waiting = &loop;
    // m_waiting is set before this second look. A stop from another thread that lands after the
    // look has its quit queued to this thread, where exec delivers it, so the wake-up is not
    // missed.
    if (!mustStop()) loop.exec();
    m_waiting = nullptr;
}

bool Session::settle() {
    if (!m_dryRun && !mustStop()) {
        const CommWorker::Drained drained = m_port.drain(DrainMs);
        m_allLeft = drained.open && drained.left == 0;
        // Bytes also remain when a stop cuts the drain short, hence the second mustStop. A drain
        // that simply ran out of time sets m_lostReason, which stops the run as a lost port does
        // and makes close skip its flush.
        if (drained.open && drained.left > 0 && !mustStop()) {
            m_lostReason =
                isNetworkPort(m_portName)
                    ? SessionWords::tr("%1 bytes still queued after %2 s: the server takes nothing")
                          .arg(drained.left)
                          .arg(DrainMs / 1000)
                    : SessionWords::tr("%1 bytes still queued after %2 s: the line takes nothing")
                          .arg(drained.left)
                          .arg(DrainMs / 1000);
            m_traffic.note(m_lostReason);
        }
    }
    // A loss or a signal that happened meanwhile is queued: take it in.
    QCoreApplication::processEvents();
    return !mustStop();
}

void Session::close() {
    if (m_dryRun || !m_port.isOpen()) return;
    // What is queued leaves first, unless the line already took nothing or
    // the run was interrupted: then it is reset at once.
    const LineTransport::Closed closed = m_port.close(mustStop() ? 0 : CommWorker::FlushMs);
    if (closed.neverLeft > 0)
        m_traffic.note(SessionWords::tr("closed: %1 bytes never left").arg(closed.neverLeft));
    if (closed.loss) {
        m_resetAtClose = true;
        m_traffic.note(SessionWords::tr("closed: %1; what it had not read is lost")
                           .arg(portLossWords(*closed.loss)));
        if (m_lostReason.isEmpty()) m_lostReason = portLossWords(*closed.loss);
    }
}

ParameterOutcome Session::changeParameters(const ParameterValues& values, const WaitOptions& wait) {
    ParameterOutcome outcome;
    outcome.newAddress = low8(values.newAddress);
    if (m_dryRun) {
        link().sendParameters(values);
        // The status stays NoReply, as no answer is awaited.
        outcome.tries = 1;
        outcome.log.append({low8(values.address), 0, false});
        return outcome;
    }
    const quint8 newAddress = low8(values.newAddress);
    const quint8 oldAddress = low8(values.address);
    // Only what comes after this change's first frame can answer it.
    m_replies.clear();
    // Read before the first send, because the next block written gets this number.
    m_awaitFrom = m_port.lastWrite() + 1;
    m_newFrom = 0;
    m_clock.start(); // the change's own clock, from its first frame
    m_lastBytesAt = 0;
    // 3 retries make 4 tries; a negative count still makes one.
    const int tries = 1 + std::max(wait.retries, 0);
    bool answered = false;
    for (int t = 0; t < tries && !mustStop() && !answered; ++t) {
        // Every try goes to the address named; with retryAtNewAddress the
        // odd ones (the 2nd, 4th ...) go to the new address.
        ParameterValues thisTry = values;
        // With 3 retries, tries 1 and 3 go to the old address, 2 and 4 to the new one. When both
        // addresses are equal this stays false, so a reply is a plain confirmation.
        const bool toNew = wait.retryAtNewAddress && t % 2 == 1 && newAddress != oldAddress;
        if (toNew) {
            thisTry.address = newAddress;
            // Set at the first such try and kept for the rest of the change: a reply received
            // after it is AnsweredAtNewAddress even when a later try went back to the old address,
            // since either screen may have sent it.
            if (m_newFrom == 0) m_newFrom = m_port.lastWrite() + 1;
        }
        const QString note =
            toNew ? SessionWords::tr("parameters, try %1 of %2, to %3 (the new address: a screen "
                                     "there already is changed too), waiting %4 ms")
                  : SessionWords::tr("parameters, try %1 of %2, to %3, waiting %4 ms");
        m_traffic.note(
            note.arg(t + 1).arg(tries).arg(toNew ? newAddress : oldAddress).arg(wait.timeoutMs));
        outcome.log.append({toNew ? newAddress : oldAddress, m_clock.elapsed(), toNew});
        link().sendParameters(thisTry);
        outcome.tries = t + 1;
        const qint64 deadline = m_clock.elapsed() + wait.timeoutMs;
        // A reply to any earlier try counts as well: it names the new address too.
        for (;;) {
            const qint64 now = m_clock.elapsed();
            // No byte for a while, or the try's time over by as much: a reply
            // whose end may begin another is taken as whole.
            const bool quiet = now - m_lastBytesAt >= QuietMs || now >= deadline + QuietMs;
            const ReplyGatherer::Search search = m_replies.takeSuccess(newAddress, quiet);
            for (const quint8 other : search.passedOver)
                m_traffic.note(SessionWords::tr("a success reply naming %1 is not this change's "
                                                "answer (%2 awaited): ignored")
                                   .arg(other)
                                   .arg(newAddress));
            for (const quint8 cut : search.cutShort)
                m_traffic.note(SessionWords::tr("a success reply naming %1 holds the start of "
                                                "another reply (cut short): not taken")
                                   .arg(cut));
            if (search.found) {
                answered = true;
                // This is the try under way when the reply is found: an answer to try 1 that
                // arrives during try 2 is counted as 2.
                outcome.confirmedTry = t + 1;
                outcome.status = search.afterMark ? ParameterOutcome::Status::AnsweredAtNewAddress
                                                  : ParameterOutcome::Status::Confirmed;
                break;
            }
            // Checked after the search, so a reply gathered before the port went away still
            // counts.
            if (mustStop()) break;
            if (search.waiting) {
                // With the deadline at 3000 ms and the last bytes at 2900, the wait runs to 3150.
                // Bytes that keep coming past the deadline extend it to 3250 at most, when quiet
                // is true whatever arrives.
                waitUntil(std::min(m_lastBytesAt, deadline) + QuietMs - now);
                continue;
            }
            if (now >= deadline) break;
            waitUntil(deadline - now);
        }
    }
    // From here on deliveries are logged but no longer gathered, as the change is over.
    m_awaitFrom = 0;
    m_newFrom = 0;
    outcome.ms = m_clock.elapsed();
    // An answer outranks a stop that came meanwhile; without one, a lost port is named before a
    // stop asked for, as in stop().
    if (!answered) {
        if (!m_lostReason.isEmpty())
            outcome.status = ParameterOutcome::Status::PortLost;
        else if (mustStop())
            outcome.status = ParameterOutcome::Status::Interrupted;
    }
    m_traffic.note(SessionWords::tr("parameters for %1 -> %2: %3")
                       .arg(oldAddress)
                       .arg(newAddress)
                       .arg(outcome.describe()));
    return outcome;
}

} // namespace winscreen
