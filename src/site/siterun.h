#pragma once
// A sheet's run: its rows sorted onto their lines, each line's rows in order
// (the parameters with their confirmation, then the glyph, then the texts),
// one line on the caller's thread, several on a bounded pool of threads,
// each line opened when its turn comes; a stop (a lost port, a signal, the
// operator) ends a line after the frame in flight. What it comes to is each
// row's outcome as facts (site/results.h makes the words and the files).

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
// have none), why it stopped before its end, if it did, and why the lines
// that would not open did not.
struct RunResults {
    QMap<int, RowOutcome> rows;
    Stop stop;
    QStringList linesNotOpened;
};

// Told of each row as its run ends, on its line's thread.
using RowDone = std::function<void(const Screen&, const RowOutcome&)>;

class SiteRun {
public:
    explicit SiteRun(RunOptions options, RowDone rowDone = {});
    // Runs the rows of the sheet named. Refused before anything is sent
    // (Refusal): a row without a line, a name that cannot be looked up, the
    // port of a one-line run that will not open ("port: ..."). Of several
    // lines, one that will not open leaves its rows `not sent` with why.
    // Rows a stop left are `not sent`.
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

} // namespace winscreen::site
