#pragma once
// A sheet's run: its rows sorted onto their lines, each line's rows in order
// (the parameters with their confirmation, then the glyph, then the texts),
// one line on the caller's thread, several at once each on a thread of its
// own; a stop (a lost port, a signal, the operator) ends a line after the
// frame in flight. Then the results: each row's outcome, and the file.

#include "files/safefile.h"
#include "link/session.h"
#include "site/rowresult.h"
#include "site/sheet.h"

#include <QList>
#include <QMap>
#include <QMutex>

#include <functional>
#include <vector>

namespace winscreen::site {

struct Line;

// How a sheet is run.
struct RunOptions {
    SessionOptions session;
    WaitOptions wait;
    QString defaultPort; // the line of the rows without a port of their own
    // With Watched, SIGINT and SIGTERM stop the run (and each line while it
    // opens) instead of ending the process.
    Session::Signals signalHandling = Session::Signals::Forwarded;
};

// What a run came to: each row's outcome by its sheet row (a dry run's rows
// have none), and why it stopped before its end, if it did.
struct RunResults {
    QMap<int, RowOutcome> rows;
    Stop stop;
};

// Told of each row as its run ends, on its line's thread.
using RowDone = std::function<void(const Screen&, const RowOutcome&)>;

class SiteRun {
public:
    explicit SiteRun(RunOptions options, RowDone rowDone = {});
    // Runs the rows of the sheet named. Refused before anything is sent
    // (Refusal): a row without a line, a name that cannot be looked up, a
    // port that will not open ("port: ..."). Rows a stop left are `not sent`.
    RunResults run(const QString& sheet, const QList<Screen>& rows);
    // Stops every line after the frame in flight, as a signal would; callable
    // from any thread, before the run or during it.
    void interrupt(int signal) { ask(signalStop(signal)); }
    void stopByOperator() { ask(operatorStop()); }

private:
    struct LineRun;
    void ask(const Stop& stop);
    Stop asked();
    void runLine(LineRun& line, Session& session, QMap<int, RowOutcome>& outcomes);
    void runLinesAtOnce(QList<LineRun>& lines, QList<QMap<int, RowOutcome>>& outcomes);
    // A line's session listed to take a stop, and taken off the list.
    void enlist(Session* session);
    void delist(Session* session);

    RunOptions m_options;
    RowDone m_rowDone;
    QMutex m_liveMutex;
    std::vector<Session*> m_live; // guarded by m_liveMutex
    Stop m_asked;                 // guarded by m_liveMutex
};

// A row of the results file: the row, its addresses as the sheet gives them,
// its outcome.
struct ResultRow {
    int row = 0;
    QString address, newAddress;
    RowOutcome outcome;
};
// The rows run, in order, with their outcomes (a row without one not run).
QList<ResultRow> resultsOf(const QList<Screen>& rows, const QMap<int, RowOutcome>& outcomes);
// Every row of a checked sheet: a row with a screen with its outcome, a
// refused row as `not sent` with its refused cells, so that no row of the
// sheet is left out.
QList<ResultRow> resultsOf(const CheckedSheet& sheet, const QMap<int, RowOutcome>& outcomes);

ResultCounts countsOf(const QList<ResultRow>& rows);
// NAME.results.csv beside the sheet NAME.csv.
QString resultsPathOf(const QString& sheet);
// The names of the results file's address columns: the sheet's own.
struct ResultHeader {
    QString address = QStringLiteral("address");
    QString newAddress = QStringLiteral("new-address");
};
ResultHeader resultHeaderOf(const Sheet& form);
// The results file: an .xlsx workbook when its name ends so (the result
// column coloured as the window's port indicator is: confirmed green, no
// reply red), else CSV, UTF-8 with a byte-order mark. A header, then row,
// address, new-address, result, detail.
FileWrite writeResults(const QString& path, const QList<ResultRow>& rows,
                       const ResultHeader& header = {});
QByteArray resultsCsv(const QList<ResultRow>& rows, const ResultHeader& header = {});

} // namespace winscreen::site
