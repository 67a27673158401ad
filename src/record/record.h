#pragma once
// The record: every hall run, and each of its rows as it ends, kept in an
// SQLite database of the user's. The screens have no frame that reads their
// settings back, so what this tool sent is the only account of how a hall
// was set up: the record is where reruns, a replaced screen's settings and
// the results files come from.
//
// The database is written through a write-ahead log, a row in a transaction
// of its own synced to disk, so a killed process or a power cut loses at
// most the row in flight. A database another program holds is waited for
// a bounded time, then refused with a plain word; a file that is no
// database (or a damaged one) is set aside under another name and a new
// record begun. A Record is used on the thread that opened it.

#include "base/outcome.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct sqlite3;

namespace winscreen::record {

// The layout of the tables; a record of a later version is refused, an
// earlier one brought up to this one.
constexpr int SchemaVersion = 1;
// How long a record another program holds is waited for.
constexpr int LockWaitMs = 5000;

// $XDG_DATA_HOME/winscreen/record.sqlite (~/.local/share/winscreen/...).
QString defaultPath();

// A column of the sheet: its option name, and the words the sheet heads it with.
using Column = QPair<QString, QString>;

// One parameter frame of a row's change: where it went, when (from the
// change's first frame), and what came of it: "none", "confirmed",
// "new-address" (a screen at the new address answered).
struct Try {
    int address = 0;
    qint64 atMs = 0;
    QString answer;
};

struct RunFacts {
    qint64 id = 0;
    QDateTime started, ended; // ended: invalid while it runs (or when it was killed)
    QString source;           // "winscreenctl" or "window"
    QString toolVersion, operatorName;
    QString sheetPath, sheetName, sheetDigest, workbookSheet;
    QString language; // the sheet's headers: "zh" or "en"
    QList<Column> columns;
    QStringList ports;
    int retries = 0, timeoutMs = 0;
    bool retryAtNewAddress = false;
    int rowsPlanned = 0;
    QString stopCause, stopWords; // empty: ran to its end
    QString resultsFile;
    QMap<QString, int> counts; // rows by result word, as read back
};

struct RowFacts {
    qint64 id = 0, runId = 0;
    int sheetRow = 0;
    QDateTime ended;
    QString port, address, newAddress;
    int addressValue = 0, targetValue = 0;
    QString window, glyph;
    QList<Column> cells; // the row's cells as the sheet gives them, by option name
    QString valuesKey;   // the same cells, the same key: "the same values"
    QString result;      // the results file's word: "confirmed" ...
    QJsonObject outcome; // how the row ended, as facts (the site layer's)
    QList<Try> tries;
};

// What a screen now at an address was last given, and whether a later
// confirmed change took it away from there.
struct ScreenAt {
    std::optional<RowFacts> row; // the last confirmed change that left a screen at the address
    std::optional<RowFacts> movedAway; // a later confirmed change from the address to another
};

class Record {
public:
    // Opens (or begins) the record at path. A file that is no database, or a
    // damaged one, is renamed to PATH.damaged-DATE-TIME and a new one begun:
    // setAside names it. Refused: a path that is no regular file, a record
    // held by another program past lockWaitMs, one of a later schema, a
    // folder that cannot be written.
    struct Opened {
        std::unique_ptr<Record> record;
        QString fault;
        QString setAside;
    };
    static Opened open(const QString& path, int lockWaitMs = LockWaitMs);
    ~Record();
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    QString path() const { return m_path; }

    Outcome<qint64> beginRun(const RunFacts& run);
    // A row as it ends, in a transaction of its own.
    Outcome<void> addRow(const RowFacts& row);
    // Rows written together, in one transaction: those a stop left at once.
    Outcome<void> addRows(const QList<RowFacts>& rows);
    Outcome<void> endRun(qint64 runId, const QDateTime& ended, const QString& stopCause,
                         const QString& stopWords, const QString& resultsFile);

    // The runs, newest first, with their counts; at most limit; only those
    // of the sheet at sheetPath when it is not empty.
    Outcome<QList<RunFacts>> runs(int limit = 100, const QString& sheetPath = {});
    Outcome<std::optional<RunFacts>> run(qint64 id);
    // A run's rows in the order they ended.
    Outcome<QList<RowFacts>> rowsOf(qint64 runId);
    // The latest row of each set of values the sheet at sheetPath was run
    // with, by its values key.
    Outcome<QMap<QString, RowFacts>> latestOfSheet(const QString& sheetPath);
    // What the screen now at address was last confirmed with; only rows of
    // sheetPath when it is not empty.
    Outcome<ScreenAt> screenAt(int address, const QString& sheetPath = {});

private:
    explicit Record(QString path);
    QString m_path;
    sqlite3* m_db = nullptr;
    friend struct Statement;
};

} // namespace winscreen::record
