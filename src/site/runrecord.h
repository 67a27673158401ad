#pragma once
// A hall run kept in the record as it goes: the run when it begins, each row
// as it ends (from the lines' threads), the rows a stop left and the run's
// end when it is over. And back: a row's outcome from what the record kept,
// and which rows of a sheet the record shows done.

#include "record/recordwriter.h"
#include "site/results.h"
#include "site/siterun.h"

#include <QMutex>
#include <QSet>

#include <memory>

namespace winscreen::site {

// The same screen with the same values: its line and every cell.
QString valuesKeyOf(const Screen& s, const QString& port);

QJsonObject factsOf(const RowOutcome& outcome);
RowOutcome outcomeOf(const record::RowFacts& row);

record::RowFacts rowFactsOf(const Screen& s, const QString& port, const RowOutcome& outcome);

// A run as the record keeps it: its heading, where it comes from ("window",
// "winscreenctl"), the sheet's own facts and how long it waits.
record::RunFacts runFactsOf(const RunHeading& heading, const Sheet& form, const QString& source,
                            const WaitOptions& wait, int rowsPlanned);

// A run as the record keeps it: its heading, where it comes from ("window",
// "winscreenctl"), the sheet's own facts and how long it waits.
record::RunFacts runFactsOf(const RunHeading& heading, const Sheet& form, const QString& source,
                            const WaitOptions& wait, int rowsPlanned);

// What the record shows of a sheet's rows: each row's latest outcome with
// the same values, and when it ended.
struct EarlierRow {
    RowOutcome outcome;
    QDateTime ended;
    qint64 runId = 0;
};
using EarlierRows = QMap<int, EarlierRow>; // by sheet row
EarlierRows earlierRowsOf(record::Record& record, const QString& sheetPath,
                          const QList<Screen>& screens, const QString& defaultPort,
                          QString* fault = nullptr);

class RunRecorder {
public:
    // Begins the run in the record (on its writer's thread).
    RunRecorder(std::shared_ptr<record::RecordWriter> writer, const record::RunFacts& run,
                const QString& defaultPort);
    // A row that ended: written at once, in a transaction of its own.
    // Callable from any thread.
    void rowEnded(const Screen& s, const RowOutcome& outcome);
    // The run's end: the rows not yet written (a stop left them, their line
    // would not open), then the run's end and its results file. Waits until
    // the record has it all.
    void runEnded(const QList<Screen>& rows, const RunResults& results, const QString& resultsFile);
    // Posts the end without waiting (the window); done is told on the
    // record's thread the run's id and why the record did not take all of
    // it (empty: it did). It must hold nothing that holds the writer.
    void postRunEnded(const QList<Screen>& rows, const RunResults& results,
                      const QString& resultsFile,
                      std::function<void(qint64 runId, QString fault)> done);
    // The run's id in the record (0 until it is there, or when it could not be).
    qint64 runId() const;
    // Why the record did not take all of the run: empty when it did.
    QString fault() const;

private:
    struct State;
    std::shared_ptr<record::RecordWriter> m_writer;
    std::shared_ptr<State> m_state;
    QString m_defaultPort;
};

} // namespace winscreen::site
