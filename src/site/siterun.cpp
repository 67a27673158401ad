#include "site/siterun.h"

#include "site/lines.h"

#include "files/xlsx.h"
#include "rules/fieldrules.h"
#include "text/csv.h"
#include "text/escape.h"
#include "text/sheettext.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <future>
#include <latch>
#include <memory>

namespace winscreen::site {

namespace {

// One row: the parameters with their confirmation, then the glyph, then the
// texts. A stop (lost port, signal) ends the row after the frame in flight.
// None for a dry run's row, which has no result.
std::optional<RowOutcome> runScreen(Session& session, const Screen& s, const WaitOptions& wait) {
    RowOutcome out;
    QStringList done;
    if (s.parameters) {
        const ParameterOutcome o = session.changeParameters(*s.parameters, wait);
        out.tries = o.tries;
        out.answeredTry = o.confirmedTry;
        out.parametersMs = o.ms;
        if (session.dryRun()) {
            // nothing to tell: the frames went to the tap
        } else if (o.status != ParameterOutcome::Status::Confirmed) {
            // A stop is the operator's, not the screen's fault; a reply at the
            // new address may be another screen's: neither gets the glyph or texts.
            out.result = o.status == ParameterOutcome::Status::Interrupted ? RowResult::Stopped
                         : o.status == ParameterOutcome::Status::AnsweredAtNewAddress
                             ? RowResult::NewAddressAnswered
                             : RowResult::NoReply;
            out.detail = o.describe();
            if (s.glyph || !s.texts.isEmpty()) out.detail += Site::tr("; glyph and texts not sent");
            if (const Stop stop = session.stop(); stop.stopped())
                out.detail += QStringLiteral("; ") + stop.words;
            return out;
        } else {
            out.result = RowResult::Confirmed;
            done << Site::tr("address %1 -> %2, %3").arg(s.address, s.newAddress, o.describe());
        }
    }
    // Each frame only while the run goes on; what was written is known only
    // once it has left (settle), which is also when a lost port shows.
    QStringList left;
    int written = 0;
    if (s.glyph) {
        if (session.settle()) {
            session.link().sendGlyph(s.glyphAddress, s.glyphWindow, s.glyphColour, *s.glyph);
            ++written;
            done << Site::tr("glyph %1").arg(s.glyph->kind.fileName);
        } else {
            left << QStringLiteral("glyph");
        }
    }
    int texts = 0;
    for (const MessageFrame& text : s.texts) {
        if (!session.settle()) break;
        session.link().sendMessageFrame(text);
        ++texts;
        ++written;
    }
    if (texts > 0) done << Site::tr("%1 text(s)").arg(texts);
    if (texts < s.texts.size()) left << Site::tr("%1 text(s)").arg(s.texts.size() - texts);
    const bool stopped = !session.settle();
    if (session.dryRun()) return std::nullopt;
    // Sent only when every frame written has left (a signal after that
    // changes nothing); a frame still queued, or a line lost before the
    // frames were known to have left, leaves the row not sent.
    const bool leftWhole = written > 0 && session.allLeft();
    if (written > 0 && !leftWhole) left.prepend(Site::tr("what was written did not all leave"));
    out.framesAfter = written;
    // A row the operator or a signal cut short once it had sent something
    // was stopped; one a lost port cut short was not sent.
    const Stop::Cause cause = stopped ? session.stop().cause : Stop::Cause::None;
    const bool cutByStop = (cause == Stop::Cause::Signal || cause == Stop::Cause::Operator) &&
                           (written > 0 || out.result == RowResult::Confirmed);
    const RowResult unfinished = cutByStop ? RowResult::Stopped : RowResult::NotSent;
    if (out.result == RowResult::NotRun)
        out.result = leftWhole && left.isEmpty() ? RowResult::Sent : unfinished;
    else if (!left.isEmpty()) // confirmed, but its glyph or texts did not all go: the row is not
                              // done
        out.result = unfinished;
    if (!left.isEmpty())
        done << left.join(QStringLiteral(", ")) +
                    (stopped ? QStringLiteral(": ") + session.stop().words : Site::tr(" not sent"));
    out.detail = done.join(QStringLiteral("; "));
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
                o.detail += Site::tr(
                    "; the server reset the connection at the end: it may not have read them");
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
        // as every other command runs.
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
            for (const Screen* s : line.line.screens)
                if (!results.rows.contains(s->row))
                    results.rows.insert(s->row, RowOutcome{RowResult::NotSent,
                                                           line.stop.cause == Stop::Cause::Signal
                                                               ? Site::tr("interrupted")
                                                               : line.stop.words});
        // The run's stop: a signal's or the operator's first, else every lost port.
        if (line.stop.cause == Stop::Cause::LostPort)
            lost << line.stop.words;
        else if (line.stop.stopped() && !results.stop.stopped())
            results.stop = line.stop;
    }
    if (!results.stop.stopped() && !lost.isEmpty())
        results.stop = {Stop::Cause::LostPort, 0, lost.join(QStringLiteral("; "))};
    return results;
}

// Several lines at once, each on a thread of its own with its own session;
// a stop is handed to every line, also while its port opens. A port that
// will not open refuses the whole run before anything is sent.
void SiteRun::runLinesAtOnce(QList<LineRun>& lines, QList<QMap<int, RowOutcome>>& outcomes) {
    const auto count = static_cast<std::ptrdiff_t>(lines.size());
    std::latch opened(count);
    std::promise<bool> go;
    const std::shared_future<bool> going = go.get_future().share();
    std::vector<std::unique_ptr<QThread>> threads;
    std::atomic<bool> refused{false};
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        threads.emplace_back(QThread::create([&, i] {
            LineRun& line = lines[i];
            std::unique_ptr<Session> session;
            try {
                session = std::make_unique<Session>(m_options.session, line.line.port,
                                                    Session::Signals::Forwarded);
                session->nameLineInLog(line.line.port);
                enlist(session.get());
                if (refused) // another line would not open: this one is not tried
                    ;
                else if (const Outcome<void> open = session->open(); !open)
                    line.openFault = QStringLiteral("port: %1").arg(open.reason());
            } catch (const Refusal& r) {
                line.openFault = r.message;
            }
            // One port that will not open refuses the run: the lines still
            // opening are given up at once, not waited for.
            if (!line.openFault.isEmpty() && !refused.exchange(true)) {
                const QMutexLocker lock(&m_liveMutex);
                for (Session* live : m_live)
                    if (live != session.get()) live->stopByOperator();
            }
            opened.count_down();
            if (going.get() && line.openFault.isEmpty()) runLine(line, *session, outcomes[i]);
            if (session) delist(session.get());
        }));
    }
    // Each thread has its line before it starts; every end is counted once,
    // by the loop that waits for them all.
    QEventLoop loop;
    std::atomic<int> running{int(count)};
    for (auto& t : threads)
        QObject::connect(
            t.get(), &QThread::finished, &loop,
            [&] {
                if (--running == 0) loop.quit();
            },
            Qt::QueuedConnection);
    for (auto& t : threads)
        t->start();
    // Waiting for the opens in an event loop keeps a signal watch awake.
    {
        QEventLoop opening;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &opening, [&] {
            if (opened.try_wait()) opening.quit();
        });
        tick.start(20);
        if (!opened.try_wait()) opening.exec();
    }
    QString fault;
    for (const LineRun& line : lines)
        if (fault.isEmpty() && !line.openFault.isEmpty()) fault = line.openFault;
    go.set_value(fault.isEmpty());
    if (running > 0) loop.exec();
    for (auto& t : threads)
        t->wait();
    if (const Stop stop = asked(); stop.stopped()) {
        // A line that a stop ended before it ran says so too.
        for (LineRun& line : lines)
            if (!line.stop.stopped()) line.stop = stop;
        return;
    }
    if (!fault.isEmpty()) throw Refusal{fault};
}

ResultCounts countsOf(const QList<ResultRow>& rows) {
    ResultCounts counts;
    for (const ResultRow& r : rows) {
        switch (r.outcome.result) {
        case RowResult::Confirmed:
            ++counts.confirmed;
            break;
        case RowResult::Sent:
            ++counts.sent;
            break;
        case RowResult::NoReply:
            ++counts.noReply;
            break;
        case RowResult::NotSent:
            ++counts.notSent;
            break;
        case RowResult::Stopped:
            ++counts.stopped;
            break;
        case RowResult::NewAddressAnswered:
            ++counts.newAddressAnswered;
            break;
        case RowResult::NotRun:
            break;
        }
    }
    return counts;
}

QList<ResultRow> resultsOf(const QList<Screen>& rows, const QMap<int, RowOutcome>& outcomes) {
    QList<ResultRow> results;
    results.reserve(rows.size());
    for (const Screen& s : rows)
        results << ResultRow{s.row, s.address, s.newAddress, outcomes.value(s.row)};
    return results;
}

QList<ResultRow> resultsOf(const CheckedSheet& sheet, const QMap<int, RowOutcome>& outcomes) {
    QList<ResultRow> results;
    results.reserve(sheet.rows.size());
    for (const CheckedRow& row : sheet.rows) {
        if (row.screen) {
            results << ResultRow{row.row, row.screen->address, row.screen->newAddress,
                                 outcomes.value(row.row)};
            continue;
        }
        QStringList cells;
        for (auto it = row.refused.cbegin(); it != row.refused.cend(); ++it)
            cells << QStringLiteral("%1: %2").arg(sheet.form.columnWords(it.key()), it.value());
        results << ResultRow{
            row.row,
            row.cells.value(int(sheet.header.indexOf(QStringLiteral("address")))).trimmed(),
            row.cells.value(int(sheet.header.indexOf(QStringLiteral("new-address")))).trimmed(),
            RowOutcome{
                RowResult::NotSent,
                Site::tr("not run, refused cells: %1").arg(cells.join(QStringLiteral("; ")))}};
    }
    return results;
}

QString resultsPathOf(const QString& sheet) {
    const QFileInfo info(sheet);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".results.csv"));
}

ResultHeader resultHeaderOf(const Sheet& form) {
    return {form.columnWords(QStringLiteral("address")),
            form.columnWords(QStringLiteral("new-address"))};
}

QByteArray resultsCsv(const QList<ResultRow>& rows, const ResultHeader& header) {
    // The mark makes Excel on a Chinese desktop read the file as UTF-8.
    QByteArray csv = QByteArray(Utf8Mark) + "row," +
                     csvCell(escapedControls(header.address)).toUtf8() + ',' +
                     csvCell(escapedControls(header.newAddress)).toUtf8() + ",result,detail\r\n";
    for (const ResultRow& r : rows)
        csv += QStringLiteral("%1,%2,%3,%4,%5\r\n")
                   .arg(r.row)
                   .arg(csvCell(escapedControls(r.address)), csvCell(escapedControls(r.newAddress)),
                        csvCell(fileWord(r.outcome.result)),
                        csvCell(escapedControls(r.outcome.detail)))
                   .toUtf8();
    return csv;
}

namespace {

FileWrite writeResultsWorkbook(const QString& path, const QList<ResultRow>& results,
                               const ResultHeader& header) {
    QList<QList<XlsxCell>> rows;
    rows.append({{QStringLiteral("row"), {}, {}},
                 {escapedControls(header.address), {}, {}},
                 {escapedControls(header.newAddress), {}, {}},
                 {QStringLiteral("result"), {}, {}},
                 {QStringLiteral("detail"), {}, {}}});
    // An address as the number it is (no "number stored as text" in Excel).
    const auto addressCell = [](const QString& text) -> XlsxCell {
        bool ok = false;
        const int n = text.toInt(&ok);
        if (ok && QString::number(n) == text) return {{}, double(n), {}};
        return {escapedControls(text), {}, {}};
    };
    for (const ResultRow& r : results)
        rows.append({{{}, double(r.row), {}},
                     addressCell(r.address),
                     addressCell(r.newAddress),
                     {fileWord(r.outcome.result), {}, colourOf(r.outcome.result)},
                     {escapedControls(r.outcome.detail), {}, {}}});
    const Outcome<QByteArray> workbook =
        writeXlsx(QStringLiteral("results"), rows, {6, 10, 12, 10, 60});
    if (!workbook) return {false, workbook.reason()};
    return replaceFile(path, *workbook, WriteOptions{});
}

} // namespace

FileWrite writeResults(const QString& path, const QList<ResultRow>& rows,
                       const ResultHeader& header) {
    if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return writeResultsWorkbook(path, rows, header);
    return replaceFile(path, resultsCsv(rows, header), WriteOptions{});
}

} // namespace winscreen::site
