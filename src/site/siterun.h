#pragma once
// A sheet's run: each line's rows in order (the parameters with their
// confirmation, then the glyph, then the texts), one line on the caller's
// thread, several at once each on a thread of its own; a stop (a lost port,
// a signal, the operator) ends a line after the frame in flight. Then the
// results: one word a row, and the file beside the sheet.

#include "files/safefile.h"
#include "site/sheet.h"

#include <QList>
#include <QMutex>

#include <atomic>
#include <functional>
#include <vector>

namespace winscreen::site {

// Told of each row as its run ends, on its line's thread.
using RowDone = std::function<void(const Screen&)>;

class SiteRun {
public:
    SiteRun(SessionOptions options, WaitOptions wait, RowDone rowDone);
    // Runs the lines' rows. A port that will not open refuses the whole run
    // before anything is sent (Refusal, "port: ..."). With Signals::Watched
    // SIGINT and SIGTERM stop the run (and each line while it opens) instead
    // of ending the process. Rows a stop left get the result "not sent".
    void run(QList<Line>& lines, Session::Signals signalHandling);
    // Stops every line after the frame in flight, as a signal would; callable
    // from any thread, before the run or during it.
    void interrupt(int signal);
    void stopByOperator();

private:
    void runLine(Line& line, Session& session);
    void runLinesAtOnce(QList<Line>& lines);
    void ask(const Stop& stop);
    Stop askedStop() {
        const QMutexLocker lock(&m_liveMutex);
        return m_asked;
    }
    // A line's session listed to take a stop, and taken off the list.
    void enlist(Session* session);
    void delist(Session* session);

    SessionOptions m_options;
    WaitOptions m_wait;
    RowDone m_rowDone;
    QMutex m_liveMutex;
    std::vector<Session*> m_live; // guarded by m_liveMutex
    Stop m_asked;                 // guarded by m_liveMutex
};

// The run's stop from its lines': a signal first, then the lost ports.
Stop stopOf(const QList<Line>& lines);

struct ResultCounts {
    int confirmed = 0, sent = 0, noReply = 0, notSent = 0;
};
ResultCounts countsOf(const QList<Screen>& screens);
// NAME.results.csv beside the sheet NAME.csv.
QString resultsPathOf(const QString& sheet);
// The results file: UTF-8 with a byte-order mark, a header, then row,
// address, new-address, result, detail.
QByteArray resultsCsv(const QList<Screen>& screens);
FileWrite writeResults(const QString& path, const QList<Screen>& screens);
// The same as an .xlsx workbook, the result column coloured as the window's
// port indicator is: confirmed green, no reply red, sent and not sent plain.
FileWrite writeResultsWorkbook(const QString& path, const QList<Screen>& screens);

} // namespace winscreen::site
