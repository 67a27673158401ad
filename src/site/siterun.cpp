#include "site/siterun.h"

#include "rules/fieldrules.h"
#include "files/xlsx.h"
#include "text/csv.h"
#include "text/escape.h"
#include "text/sheettext.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QDir>
#include <QThread>
#include <QTimer>

#include <future>
#include <latch>
#include <memory>

namespace winscreen::site {

namespace {

// One row: the parameters with their confirmation, then the glyph, then the
// texts. A stop (lost port, signal) ends the row after the frame in flight.
// False for a dry run's row, which has no result.
bool runScreen(Session& session, Screen& s, const WaitOptions& wait) {
    QStringList done;
    if (s.parameters) {
        const ParameterOutcome o = session.changeParameters(*s.parameters, wait);
        s.tries = o.tries;
        s.answeredTry = o.confirmedTry;
        s.parametersMs = o.ms;
        if (session.dryRun()) {
            s.result = Site::tr("dry run");
        } else if (o.status != ParameterOutcome::Status::Confirmed) {
            s.result = QLatin1String(ResultNoReply);
            s.detail = o.describe();
            if (s.glyph || !s.texts.isEmpty())
                s.detail += Site::tr("; glyph and texts not sent");
            if (const Stop stop = session.stop(); stop.stopped())
                s.detail += QStringLiteral("; ") + stop.words;
            return true;
        } else {
            s.result = QLatin1String(ResultConfirmed);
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
        if (!session.settle())
            break;
        session.link().sendMessageFrame(text);
        ++texts;
        ++written;
    }
    if (texts > 0)
        done << Site::tr("%1 text(s)").arg(texts);
    if (texts < s.texts.size())
        left << Site::tr("%1 text(s)").arg(s.texts.size() - texts);
    const bool stopped = !session.settle();
    if (session.dryRun())
        return false;
    // Sent only when every frame written has left (a signal after that
    // changes nothing); a frame still queued, or a line lost before the
    // frames were known to have left, leaves the row not sent.
    const bool leftWhole = written > 0 && session.allLeft();
    if (written > 0 && !leftWhole)
        left.prepend(Site::tr("what was written did not all leave"));
    s.framesAfter = written;
    if (s.result.isEmpty())
        s.result = QLatin1String(leftWhole ? ResultSent : ResultNotSent);
    else if (!left.isEmpty()) // confirmed, but its glyph or texts did not all go: the row is not done
        s.result = QLatin1String(ResultNotSent);
    if (!left.isEmpty())
        done << left.join(QStringLiteral(", ")) +
                    (stopped ? QStringLiteral(": ") + session.stop().words : Site::tr(" not sent"));
    s.detail = done.join(QStringLiteral("; "));
    return true;
}

} // namespace

SiteRun::SiteRun(SessionOptions options, WaitOptions wait, RowDone rowDone)
    : m_options(std::move(options))
    , m_wait(wait)
    , m_rowDone(std::move(rowDone)) {}

void SiteRun::interrupt(int signal) { ask(signalStop(signal)); }

void SiteRun::stopByOperator() { ask(operatorStop()); }

void SiteRun::ask(const Stop& stop) {
    const QMutexLocker lock(&m_liveMutex);
    if (!m_asked.stopped())
        m_asked = stop;
    for (Session* s : m_live)
        s->ask(stop);
}

void SiteRun::enlist(Session* session) {
    const QMutexLocker lock(&m_liveMutex);
    m_live.push_back(session);
    if (m_asked.stopped())
        session->ask(m_asked); // came before the line was listed
}

void SiteRun::delist(Session* session) {
    const QMutexLocker lock(&m_liveMutex);
    std::erase(m_live, session);
}

// The rows of a line in order, then what a stop left unsent.
void SiteRun::runLine(Line& line, Session& session) {
    for (Screen* s : line.screens) {
        if (!session.settle())
            break;
        if (runScreen(session, *s, m_wait) && m_rowDone)
            m_rowDone(*s);
    }
    session.close();
    if (session.resetAtClose()) {
        // The server threw away what it had not read: rows only known to have
        // left its TCP may never have reached the line.
        for (Screen* s : line.screens)
            if (s->result == QLatin1String(ResultSent) || (s->result == QLatin1String(ResultConfirmed) && s->framesAfter > 0)) {
                s->result = QLatin1String(ResultNotSent);
                s->detail += Site::tr("; the server reset the connection at the end: it may not have read them");
            }
    }
    line.stop = session.stop();
}

void SiteRun::run(QList<Line>& lines, Session::Signals signalHandling) {
    if (lines.size() == 1) {
        // One line (a dry run has one, whatever the ports): on this thread,
        // as every other command runs.
        Line& line = lines.front();
        Session session(m_options, line.port, signalHandling);
        enlist(&session);
        const Outcome<void> opened = session.open();
        if (!opened) {
            delist(&session);
            throw Refusal{QStringLiteral("port: %1").arg(opened.reason())};
        }
        runLine(line, session);
        delist(&session);
    } else {
        std::unique_ptr<SignalWatch> watch;
        if (signalHandling == Session::Signals::Watched)
            watch = std::make_unique<SignalWatch>([this](int signal) { interrupt(signal); });
        runLinesAtOnce(lines);
    }
    for (Line& line : lines)
        for (Screen* s : line.screens)
            if (s->result.isEmpty() && !m_options.dryRun) {
                s->result = QLatin1String(ResultNotSent);
                s->detail = line.stop.cause == Stop::Cause::Signal ? Site::tr("interrupted") : line.stop.words;
            }
}

// Several lines at once, each on a thread of its own with its own session;
// a stop is handed to every line, also while its port opens. A port that
// will not open refuses the whole run before anything is sent.
void SiteRun::runLinesAtOnce(QList<Line>& lines) {
    const auto count = static_cast<std::ptrdiff_t>(lines.size());
    std::latch opened(count);
    std::promise<bool> go;
    const std::shared_future<bool> going = go.get_future().share();
    std::vector<std::unique_ptr<QThread>> threads;
    std::atomic<bool> refused{false};
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        threads.emplace_back(QThread::create([&, i] {
            Line& line = lines[i];
            std::unique_ptr<Session> session;
            try {
                session = std::make_unique<Session>(m_options, line.port, Session::Signals::Forwarded);
                session->nameLineInLog(line.port);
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
                    if (live != session.get())
                        live->stopByOperator();
            }
            opened.count_down();
            if (going.get() && line.openFault.isEmpty())
                runLine(line, *session);
            if (session)
                delist(session.get());
        }));
    }
    // Each thread has its line before it starts; every end is counted once,
    // by the loop that waits for them all.
    QEventLoop loop;
    std::atomic<int> running{int(count)};
    for (auto& t : threads)
        QObject::connect(t.get(), &QThread::finished, &loop, [&] {
            if (--running == 0)
                loop.quit();
        }, Qt::QueuedConnection);
    for (auto& t : threads)
        t->start();
    // Waiting for the opens in an event loop keeps a signal watch awake.
    {
        QEventLoop opening;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &opening, [&] {
            if (opened.try_wait())
                opening.quit();
        });
        tick.start(20);
        if (!opened.try_wait())
            opening.exec();
    }
    QString fault;
    for (const Line& line : lines)
        if (fault.isEmpty() && !line.openFault.isEmpty())
            fault = line.openFault;
    go.set_value(fault.isEmpty());
    if (running > 0)
        loop.exec();
    for (auto& t : threads)
        t->wait();
    if (const Stop asked = askedStop(); asked.stopped()) {
        // A line that a stop ended before it ran says so too.
        for (Line& line : lines)
            if (!line.stop.stopped())
                line.stop = asked;
        return;
    }
    if (!fault.isEmpty())
        throw Refusal{fault};
}

Stop stopOf(const QList<Line>& lines) {
    QStringList lost;
    for (const Line& line : lines) {
        if (!line.stop.stopped())
            continue;
        if (line.stop.cause != Stop::Cause::LostPort)
            return line.stop;
        lost << line.stop.words;
    }
    if (lost.isEmpty())
        return {};
    return {Stop::Cause::LostPort, 0, lost.join(QStringLiteral("; "))};
}

ResultCounts countsOf(const QList<Screen>& screens) {
    ResultCounts counts;
    for (const Screen& s : screens) {
        if (s.result == QLatin1String(ResultConfirmed))
            ++counts.confirmed;
        else if (s.result == QLatin1String(ResultSent))
            ++counts.sent;
        else if (s.result == QLatin1String(ResultNoReply))
            ++counts.noReply;
        else if (s.result == QLatin1String(ResultNotSent))
            ++counts.notSent;
    }
    return counts;
}

QString resultsPathOf(const QString& sheet) {
    const QFileInfo info(sheet);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".results.csv"));
}

QByteArray resultsCsv(const QList<Screen>& screens) {
    // The mark makes Excel on a Chinese desktop read the file as UTF-8.
    QByteArray csv = QByteArray(Utf8Mark) + "row,address,new-address,result,detail\r\n";
    for (const Screen& s : screens)
        csv += QStringLiteral("%1,%2,%3,%4,%5\r\n").arg(s.row).arg(csvCell(escapedControls(s.address)),
                                                          csvCell(escapedControls(s.newAddress)), csvCell(s.result),
                                                          csvCell(escapedControls(s.detail))).toUtf8();
    return csv;
}

FileWrite writeResults(const QString& path, const QList<Screen>& screens) {
    return replaceFile(path, resultsCsv(screens), WriteOptions{});
}

FileWrite writeResultsWorkbook(const QString& path, const QList<Screen>& screens) {
    QList<QList<XlsxCell>> rows;
    rows.append({{QStringLiteral("row"), {}, {}}, {QStringLiteral("address"), {}, {}}, {QStringLiteral("new-address"), {}, {}},
                 {QStringLiteral("result"), {}, {}}, {QStringLiteral("detail"), {}, {}}});
    for (const Screen& s : screens) {
        std::optional<quint32> fill;
        if (s.result == QLatin1String(ResultConfirmed))
            fill = 0x00FF00; // the port indicator's green
        else if (s.result == QLatin1String(ResultNoReply))
            fill = 0xFF0000;
        // An address as the number it is (no "number stored as text" in Excel).
        const auto addressCell = [](const QString& text) -> XlsxCell {
            bool ok = false;
            const int n = text.toInt(&ok);
            if (ok && QString::number(n) == text)
                return {{}, double(n), {}};
            return {escapedControls(text), {}, {}};
        };
        rows.append({{{}, double(s.row), {}},
                     addressCell(s.address),
                     addressCell(s.newAddress),
                     {s.result, {}, fill},
                     {escapedControls(s.detail), {}, {}}});
    }
    const Outcome<QByteArray> workbook = writeXlsx(QStringLiteral("results"), rows, {6, 10, 12, 10, 60});
    if (!workbook)
        return {false, workbook.reason()};
    return replaceFile(path, *workbook, WriteOptions{});
}

} // namespace winscreen::site
