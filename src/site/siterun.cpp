#include "site/siterun.h"

#include "site/lines.h"

#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <memory>

namespace winscreen::site {

namespace {

// One row: the parameters with their confirmation, then the glyph, then the
// texts. A stop (lost port, signal) ends the row after the frame in flight.
// None for a dry run's row, which has no result.
std::optional<RowOutcome> runScreen(Session& session, const Screen& s, const WaitOptions& wait) {
    RowOutcome out;
    out.oldAddress = s.address;
    out.newAddress = s.newAddress;
    out.glyphFile = s.glyph ? s.glyph->kind.fileName : QString();
    out.textsPlanned = int(s.texts.size());
    if (s.parameters) {
        const ParameterOutcome o = session.changeParameters(*s.parameters, wait);
        out.parametersPlanned = true;
        out.parameterStatus = o.status;
        out.tries = o.tries;
        out.answeredTry = o.confirmedTry;
        out.parametersMs = o.ms;
        out.answeringAddress = o.newAddress;
        out.tryLog = o.log;
        if (session.dryRun()) {
            // nothing to tell: the frames went to the tap
        } else if (o.status != ParameterOutcome::Status::Confirmed) {
            // A stop is the operator's, not the screen's fault; a reply at the
            // new address may be another screen's: neither gets the glyph or texts.
            out.result = o.status == ParameterOutcome::Status::Interrupted ? RowResult::Stopped
                         : o.status == ParameterOutcome::Status::AnsweredAtNewAddress
                             ? RowResult::NewAddressAnswered
                             : RowResult::NoReply;
            out.stop = session.stop();
            return out;
        } else {
            out.result = RowResult::Confirmed;
        }
    }
    // Each frame only while the run goes on; what was written is known only
    // once it has left (settle), which is also when a lost port shows.
    int written = 0;
    if (s.glyph && session.settle()) {
        session.link().sendGlyph(s.glyphAddress, s.glyphWindow, s.glyphColour, *s.glyph);
        ++written;
        out.glyphSent = true;
    }
    for (const MessageFrame& text : s.texts) {
        if (!session.settle()) break;
        session.link().sendMessageFrame(text);
        ++out.textsSent;
        ++written;
    }
    const bool stopped = !session.settle();
    if (session.dryRun()) return std::nullopt;
    // Sent only when every frame written has left (a signal after that
    // changes nothing); a frame still queued, or a line lost before the
    // frames were known to have left, leaves the row not sent.
    const bool leftWhole = written > 0 && session.allLeft();
    out.notAllLeft = written > 0 && !leftWhole;
    out.framesAfter = written;
    const bool unsent =
        out.notAllLeft || (s.glyph && !out.glyphSent) || out.textsSent < out.textsPlanned;
    if (stopped) out.stop = session.stop();
    // A row the operator or a signal cut short once it had sent something
    // was stopped; one a lost port cut short was not sent.
    const Stop::Cause cause = stopped ? out.stop.cause : Stop::Cause::None;
    const bool cutByStop = (cause == Stop::Cause::Signal || cause == Stop::Cause::Operator) &&
                           (written > 0 || out.result == RowResult::Confirmed);
    const RowResult unfinished = cutByStop ? RowResult::Stopped : RowResult::NotSent;
    if (out.result == RowResult::NotRun)
        out.result = leftWhole && !unsent ? RowResult::Sent : unfinished;
    else if (unsent) // confirmed, but its glyph or texts did not all go: the row is not done
        out.result = unfinished;
    return out;
}

} // namespace

// A line as it is run: its rows, how its run ended, why its port would not open.
struct SiteRun::LineRun {
    Line line;
    Stop stop;
    QString openFault;
};

SiteRun::SiteRun(RunOptions options, RowDone rowDone)
    : m_options(std::move(options))
    , m_rowDone(std::move(rowDone)) {}

void SiteRun::ask(const Stop& stop) {
    const QMutexLocker lock(&m_liveMutex);
    if (!m_asked.stopped()) m_asked = stop;
    for (Session* s : m_live)
        s->ask(stop);
}

Stop SiteRun::asked() {
    const QMutexLocker lock(&m_liveMutex);
    return m_asked;
}

void SiteRun::enlist(Session* session) {
    const QMutexLocker lock(&m_liveMutex);
    m_live.push_back(session);
    if (m_asked.stopped()) session->ask(m_asked); // came before the line was listed
}

void SiteRun::delist(Session* session) {
    const QMutexLocker lock(&m_liveMutex);
    std::erase(m_live, session);
}

// The rows of a line in order, then what a stop left unsent.
void SiteRun::runLine(LineRun& run, Session& session, QMap<int, RowOutcome>& outcomes) {
    for (const Screen* s : run.line.screens) {
        if (!session.settle()) break;
        if (const std::optional<RowOutcome> outcome = runScreen(session, *s, m_options.wait)) {
            outcomes.insert(s->row, *outcome);
            if (m_rowDone) m_rowDone(*s, *outcome);
        }
    }
    session.close();
    if (session.resetAtClose()) {
        // The server threw away what it had not read: rows only known to have
        // left its TCP may never have reached the line.
        for (RowOutcome& o : outcomes)
            if (o.result == RowResult::Sent ||
                (o.result == RowResult::Confirmed && o.framesAfter > 0)) {
                o.result = RowResult::NotSent;
                o.serverReset = true;
            }
    }
    run.stop = session.stop();
}

RunResults SiteRun::run(const QString& sheet, const QList<Screen>& rows) {
    const bool dryRun = m_options.session.dryRun;
    QList<LineRun> lines;
    for (Line& line : linesOf(sheet, rows, m_options.defaultPort, dryRun))
        lines.append(LineRun{std::move(line), {}, {}});
    // Each line's outcomes apart, so that its thread writes only its own.
    QList<QMap<int, RowOutcome>> outcomes(lines.size());
    if (lines.size() == 1) {
        // One line (a dry run has one, whatever the ports): on this thread,
        // as every other command runs; a port that will not open refuses it.
        LineRun& line = lines.front();
        Session session(m_options.session, line.line.port, m_options.signalHandling);
        enlist(&session);
        const Outcome<void> opened = session.open();
        if (!opened) {
            delist(&session);
            throw Refusal{QStringLiteral("port: %1").arg(opened.reason())};
        }
        runLine(line, session, outcomes.front());
        delist(&session);
    } else {
        std::unique_ptr<SignalWatch> watch;
        if (m_options.signalHandling == Session::Signals::Watched)
            watch = std::make_unique<SignalWatch>([this](int signal) { interrupt(signal); });
        runLinesAtOnce(lines, outcomes);
    }
    RunResults results;
    QStringList lost;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const LineRun& line = lines[i];
        for (auto it = outcomes[i].cbegin(); it != outcomes[i].cend(); ++it)
            results.rows.insert(it.key(), it.value());
        if (!dryRun)
            for (const Screen* s : line.line.screens) {
                if (results.rows.contains(s->row)) continue;
                // Not reached: its line would not open, or the run stopped first.
                RowOutcome o;
                o.result = RowResult::NotSent;
                o.oldAddress = s->address;
                o.newAddress = s->newAddress;
                if (!line.openFault.isEmpty()) {
                    o.lineFault = line.openFault;
                } else {
                    o.notReached = true;
                    o.stop = line.stop;
                }
                results.rows.insert(s->row, o);
            }
        // The run's stop: a signal's or the operator's first, else every lost port.
        if (line.stop.cause == Stop::Cause::LostPort)
            lost << line.stop.words;
        else if (line.stop.stopped() && !results.stop.stopped())
            results.stop = line.stop;
        if (!line.openFault.isEmpty()) results.linesNotOpened << line.openFault;
    }
    if (!results.stop.stopped() && !lost.isEmpty())
        results.stop = {Stop::Cause::LostPort, 0, lost.join(Site::tr("; "))};
    return results;
}

// Several lines at once, each on a thread of the pool with its own session,
// opened when its turn comes; a line that will not open leaves its rows
// unsent and the others go on. A stop is handed to every line, also while
// its port opens, and a line not begun yet is not begun.
void SiteRun::runLinesAtOnce(QList<LineRun>& lines, QList<QMap<int, RowOutcome>>& outcomes) {
    const auto count = static_cast<std::ptrdiff_t>(lines.size());
    std::atomic<std::ptrdiff_t> next{0};
    const auto work = [&] {
        for (std::ptrdiff_t i = next++; i < count; i = next++) {
            LineRun& line = lines[i];
            if (const Stop stop = asked(); stop.stopped()) {
                line.stop = stop;
                continue;
            }
            std::unique_ptr<Session> session;
            try {
                session = std::make_unique<Session>(m_options.session, line.line.port,
                                                    Session::Signals::Forwarded);
                session->nameLineInLog(line.line.port);
                enlist(session.get());
                if (const Outcome<void> open = session->open(); !open)
                    line.openFault = QStringLiteral("port: %1").arg(open.reason());
            } catch (const Refusal& r) {
                line.openFault = r.message;
            }
            if (line.openFault.isEmpty()) {
                runLine(line, *session, outcomes[i]);
            } else if (session && session->mustStop()) {
                // A stop while it opened: not the line's fault.
                line.stop = session->stop();
                line.openFault.clear();
            }
            if (session) delist(session.get());
        }
    };
    const std::ptrdiff_t workers = std::min<std::ptrdiff_t>(count, LinesAtOnce);
    std::vector<std::unique_ptr<QThread>> threads;
    QEventLoop loop;
    std::atomic<int> running{int(workers)};
    for (std::ptrdiff_t w = 0; w < workers; ++w) {
        threads.emplace_back(QThread::create(work));
        QObject::connect(
            threads.back().get(), &QThread::finished, &loop,
            [&] {
                if (--running == 0) loop.quit();
            },
            Qt::QueuedConnection);
    }
    for (auto& t : threads)
        t->start();
    // Waiting in an event loop keeps a signal watch awake.
    if (running > 0) loop.exec();
    for (auto& t : threads)
        t->wait();
    if (const Stop stop = asked(); stop.stopped()) {
        // A line that a stop ended before it ran says so too.
        for (LineRun& line : lines)
            if (!line.stop.stopped() && line.openFault.isEmpty()) line.stop = stop;
    }
}

} // namespace winscreen::site
