/*
 * Keeps runs, their rows and each row's tries in an SQLite file and answers questions about them.
 * Record::open checks the file, sets a damaged one aside and hands out a Record that owns the
 * connection. A run is written in order: beginRun gives the id its rows carry, addRows stores rows
 * with their tries in one transaction, endRun fills in the end. Statement carries the first error
 * through prepare, bind and step, so that methods test once and word the fault with faultOf. The
 * readers select fixed column lists, which runOf and rowOf take apart by position.
 */
#include "record/record.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <sqlite3.h>

namespace winscreen::record {

namespace {

// Gives the free functions here a tr(). The name in the macro is the context translations are
// looked up under, so changing it would lose them.
struct RecordWords {
    Q_DECLARE_TR_FUNCTIONS(winscreen::record::RecordWords)
};

// Converted to a fixed offset so that the text carries it (such as +02:00); a local time would be
// written without one and read differently in another zone. An invalid time becomes empty text,
// which timeOf turns back into an invalid time.
QString isoOf(const QDateTime& t) {
    return t.isValid() ? t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODateWithMs)
                       : QString();
}

QDateTime timeOf(const QString& iso) {
    return iso.isEmpty() ? QDateTime() : QDateTime::fromString(iso, Qt::ISODateWithMs);
}

// An array of pairs, not an object, so that column order and repeated headings survive: A=1, B=2
// becomes [["A","1"],["B","2"]].
QString columnsJson(const QList<Column>& columns) {
    QJsonArray array;
    for (const Column& c : columns)
        array.append(QJsonArray{c.first, c.second});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// The reverse of columnsJson. Text that does not parse gives an empty list, and a pair with a
// missing half gets an empty string there.
QList<Column> columnsOf(const QString& json) {
    QList<Column> columns;
    for (const QJsonValue v : QJsonDocument::fromJson(json.toUtf8()).array()) {
        const QJsonArray pair = v.toArray();
        columns.append({pair.at(0).toString(), pair.at(1).toString()});
    }
    return columns;
}

QString listJson(const QStringList& list) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

// The reverse of listJson. An entry that is no string becomes an empty one, so the later entries
// keep their places.
QStringList listOf(const QString& json) {
    QStringList list;
    for (const QJsonValue v : QJsonDocument::fromJson(json.toUtf8()).array())
        list << v.toString();
    return list;
}

// Whether an error code means the file is no database, or a damaged one.
bool damaged(int code) {
    // The low byte is the primary code. Extended codes are switched on in open, so a plain
    // comparison would miss, for example, 267, which is 11 (SQLITE_CORRUPT) plus 256.
    return (code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT;
}

bool busy(int code) {
    // Masked for the same reason: 517 (a busy snapshot) has 5, SQLITE_BUSY, in its low byte.
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

} // namespace

// One prepared statement, its values bound in order, finalised when it goes.
struct Statement {
    // A failed prepare is only noted in code. The binds and steps after it then do nothing, and
    // the caller meets the error in done() or failed().
    Statement(sqlite3* database, const char* sql)
        : db(database) {
        code = sqlite3_prepare_v2(database, sql, -1, &stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt); }
    // Not copyable: two owners would finalise the same statement twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because utf8 is gone when this
    // returns. A null QString is bound as empty text, not as NULL, so the NOT NULL columns accept
    // it.
    Statement& bind(const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        if (code == SQLITE_OK)
            code =
                sqlite3_bind_text(stmt, ++at, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(qint64 value) {
        if (code == SQLITE_OK) code = sqlite3_bind_int64(stmt, ++at, value);
        return *this;
    }
    // A step: true while it gives a row; code says how it ended.
    bool next() {
        // After the end or an error no further step is made: stepping a finished statement again
        // would start it over.
        if (code != SQLITE_OK && code != SQLITE_ROW) return false;
        code = sqlite3_step(stmt);
        return code == SQLITE_ROW;
    }
    // For statements that give no rows: one step must run them to their end. An earlier error
    // leaves code as it was and returns false.
    bool done() {
        next();
        return code == SQLITE_DONE;
    }
    // Columns count from 0, while bound parameters count from 1. NULL becomes a null QString. The
    // text is fetched before its byte count, so that the count belongs to the UTF-8 form.
    QString text(int column) const {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return t ? QString::fromUtf8(t, sqlite3_column_bytes(stmt, column)) : QString();
    }
    qint64 integer(int column) const { return sqlite3_column_int64(stmt, column); }
    // A loop over next() ends alike on the last row and on an error; this tells the two apart, so
    // the readers ask it after their loop.
    bool failed() const { return code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE; }
    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
    int code = SQLITE_OK;
    // The number of the last parameter bound. The order of the bind calls must therefore follow
    // the question marks in the SQL.
    int at = 0;
};

namespace {

// Rows are discarded and no message is returned; the text of an error is left on the connection
// for sqlite3_errmsg.
int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// IF NOT EXISTS adds what is missing and leaves tables already there as they are, so a changed
// column needs more than an edit here. A new id is one above the largest in its table, which lets
// the queries below take id order as the order of writing. The indexes serve the lookups by run,
// by target, by address and by sheet path.
const char* const Schema = R"(
CREATE TABLE IF NOT EXISTS runs(
  id INTEGER PRIMARY KEY,
  started TEXT NOT NULL,
  ended TEXT,
  source TEXT NOT NULL,
  tool_version TEXT NOT NULL,
  operator TEXT NOT NULL,
  sheet_path TEXT NOT NULL,
  sheet_name TEXT NOT NULL,
  sheet_sha256 TEXT NOT NULL,
  workbook_sheet TEXT NOT NULL,
  language TEXT NOT NULL,
  columns TEXT NOT NULL,
  ports TEXT NOT NULL,
  retries INTEGER NOT NULL,
  timeout_ms INTEGER NOT NULL,
  retry_at_new_address INTEGER NOT NULL,
  rows_planned INTEGER NOT NULL,
  stop_cause TEXT NOT NULL DEFAULT '',
  stop_words TEXT NOT NULL DEFAULT '',
  results_file TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS rows(
  id INTEGER PRIMARY KEY,
  run_id INTEGER NOT NULL REFERENCES runs(id),
  sheet_row INTEGER NOT NULL,
  ended TEXT NOT NULL,
  port TEXT NOT NULL,
  address TEXT NOT NULL,
  new_address TEXT NOT NULL,
  address_value INTEGER NOT NULL,
  target_value INTEGER NOT NULL,
  window TEXT NOT NULL,
  glyph TEXT NOT NULL,
  cells TEXT NOT NULL,
  values_key TEXT NOT NULL,
  result TEXT NOT NULL,
  outcome TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS tries(
  row_id INTEGER NOT NULL REFERENCES rows(id),
  n INTEGER NOT NULL,
  address INTEGER NOT NULL,
  at_ms INTEGER NOT NULL,
  answer TEXT NOT NULL,
  PRIMARY KEY(row_id, n));
CREATE INDEX IF NOT EXISTS rows_of_run ON rows(run_id, id);
CREATE INDEX IF NOT EXISTS rows_by_target ON rows(target_value, result);
CREATE INDEX IF NOT EXISTS rows_by_address ON rows(address_value, result);
CREATE INDEX IF NOT EXISTS runs_of_sheet ON runs(sheet_path);
)";

} // namespace

// A relative XDG_DATA_HOME is passed over like an empty one, since the record's place would
// otherwise change with the working directory.
QString defaultPath() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/winscreen/record.sqlite");
}

Record::Record(QString path)
    : m_path(std::move(path)) {}

// The pointer is null when the connection could not even be allocated. This also closes the
// connection of an opening that failed.
Record::~Record() {
    if (m_db) sqlite3_close_v2(m_db);
}

// Returns a record, or a fault in words. setAside can accompany either: it names where a damaged
// file went, even if making the new one then fails. The loop has two rounds, the second only for
// the fresh file after a damaged one was moved.
Record::Opened Record::open(const QString& path, int lockWaitMs) {
    Opened opened;
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        opened.fault = RecordWords::tr("the record %1 is no regular file").arg(path);
        return opened;
    }
    if (!QDir().mkpath(info.absolutePath())) {
        opened.fault =
            RecordWords::tr("the record's folder %1 cannot be made").arg(info.absolutePath());
        return opened;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<Record> r(new Record(path));
        // SQLITE_OPEN_NOMUTEX leaves out the connection's own lock, so one Record must not be used
        // by two threads at the same time.
        int code = sqlite3_open_v2(QFile::encodeName(path).constData(), &r->m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
        QString fault;
        if (code == SQLITE_OK) {
            sqlite3_extended_result_codes(r->m_db, 1);
            // Holds for the life of the connection: later writes such as addRows also wait this
            // long for a lock before they report it as held.
            sqlite3_busy_timeout(r->m_db, lockWaitMs);
            // The schema version is read first: a file that is no database
            // says so here.
            int version = -1;
            {
                // The inner block finalises this statement at once, so that no read is still open
                // when the journal mode is changed below. A new file answers 0.
                Statement s(r->m_db, "PRAGMA user_version");
                if (s.next()) version = int(s.integer(0));
                code = s.failed() ? s.code : SQLITE_OK;
            }
            // Refused before anything is written, so a newer layout stays untouched. It is no
            // damage, so the file is not moved either.
            if (code == SQLITE_OK && version > SchemaVersion) {
                opened.fault =
                    RecordWords::tr("the record %1 was written by a later version of this tool "
                                    "(layout %2, this one knows %3): open it with that version, "
                                    "or name another with --record")
                        .arg(path)
                        .arg(version)
                        .arg(SchemaVersion);
                return opened;
            }
            if (code == SQLITE_OK) {
                // A damaged page shows here, before anything is written to the
                // file (it is set aside as it was), not in the middle of a run.
                Statement check(r->m_db, "PRAGMA quick_check");
                // A sound file gives the single row "ok". Any other text is a finding, not an
                // SQLite error, so the code is set by hand to send the file down the damaged path.
                if (check.next() && check.text(0) != QLatin1String("ok"))
                    code = SQLITE_CORRUPT;
                else if (check.failed())
                    code = check.code;
            }
            if (code == SQLITE_OK) {
                // One sync a row: a row that ended is on the disk.
                Statement wal(r->m_db, "PRAGMA journal_mode=WAL");
                // The answer row names the mode in force and is not compared; only an error stops
                // the opening.
                wal.next();
                code = wal.failed() ? wal.code : SQLITE_OK;
            }
            // In WAL mode FULL syncs the log at each commit, where NORMAL could lose the last
            // commits in a power cut. The setting belongs to the connection, not the file, so it
            // is made at each opening.
            if (code == SQLITE_OK) code = exec(r->m_db, "PRAGMA synchronous=FULL");
            if (code == SQLITE_OK && version < SchemaVersion) {
                // The tables and the version number go in together: a break in between leaves the
                // old version, and the next opening runs the schema again.
                code = exec(r->m_db, "BEGIN IMMEDIATE");
                if (code == SQLITE_OK) code = exec(r->m_db, Schema);
                if (code == SQLITE_OK)
                    code = exec(r->m_db, QByteArray("PRAGMA user_version=" +
                                                    QByteArray::number(SchemaVersion))
                                             .constData());
                if (code == SQLITE_OK)
                    code = exec(r->m_db, "COMMIT");
                else
                    exec(r->m_db, "ROLLBACK");
            }
            if (code == SQLITE_OK) {
                // The write lock, taken and given back: a record another
                // program holds is found now, not at the run's first row.
                code = exec(r->m_db, "BEGIN IMMEDIATE");
                if (code == SQLITE_OK) code = exec(r->m_db, "COMMIT");
            }
            if (code != SQLITE_OK) fault = QString::fromUtf8(sqlite3_errmsg(r->m_db));
        } else {
            // sqlite3_errstr needs only the code, as there may be no connection to ask after a
            // failed open.
            fault = QString::fromUtf8(sqlite3_errstr(code));
        }
        if (code == SQLITE_OK) {
            opened.record = std::move(r);
            return opened;
        }
        r.reset(); // closed before its file is moved
        // Tested before damage, so that a file in use by another program is never renamed.
        if (busy(code)) {
            opened.fault = RecordWords::tr("the record %1 is held by another program (waited %2 "
                                           "s): close it, or name another with --record")
                               .arg(path)
                               .arg(lockWaitMs / 1000.0, 0, 'f', 1);
            return opened;
        }
        // Faults other than damage, such as missing permission, leave the file where it is. Damage
        // in the second round ends here too, so no more than one file is set aside per call.
        if (!damaged(code) || attempt > 0) {
            opened.fault = RecordWords::tr("the record %1 cannot be used: %2").arg(path, fault);
            return opened;
        }
        // Damaged: kept for whoever wants to look at it, out of the way.
        const QString aside =
            path + QStringLiteral(".damaged-") +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        if (!QFile::rename(path, aside)) {
            opened.fault = RecordWords::tr("the record %1 is damaged (%2) and cannot be set aside")
                               .arg(path, fault);
            return opened;
        }
        // The log and its index go along. The set-aside file may need pages still in its log, and
        // a log left under the old name would lie beside the new database.
        for (const char* suffix : {"-wal", "-shm"})
            if (QFile::exists(path + QLatin1String(suffix)))
                QFile::rename(path + QLatin1String(suffix), aside + QLatin1String(suffix));
        opened.setAside = aside;
    }
    return opened;
}

namespace {

// Must be called before anything else is done on the connection, since sqlite3_errmsg tells only
// of the latest call.
QString faultOf(sqlite3* db, int code, const QString& path) {
    if (busy(code))
        return RecordWords::tr("the record %1 is held by another program: close it, or name "
                               "another with --record")
            .arg(path);
    return RecordWords::tr("the record %1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace

// The run's end stays NULL until endRun, so a run that was broken off reads back with an invalid
// end time. The three stop and results columns start as empty text from their defaults.
Outcome<qint64> Record::beginRun(const RunFacts& run) {
    Statement s(m_db, "INSERT INTO runs(started, ended, source, tool_version, operator, "
                      "sheet_path, sheet_name, sheet_sha256, workbook_sheet, language, columns, "
                      "ports, retries, timeout_ms, retry_at_new_address, rows_planned) "
                      "VALUES(?,NULL,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    s.bind(isoOf(run.started))
        .bind(run.source)
        .bind(run.toolVersion)
        .bind(run.operatorName)
        .bind(run.sheetPath)
        .bind(run.sheetName)
        .bind(run.sheetDigest)
        .bind(run.workbookSheet)
        .bind(run.language)
        .bind(columnsJson(run.columns))
        .bind(listJson(run.ports))
        .bind(qint64(run.retries))
        .bind(qint64(run.timeoutMs))
        .bind(qint64(run.retryAtNewAddress))
        .bind(qint64(run.rowsPlanned));
    if (!s.done()) return Outcome<qint64>::failure(faultOf(m_db, s.code, m_path));
    // Read straight after the insert on the same connection; another insert would replace it. This
    // is the id that rows must carry as runId.
    return qint64(sqlite3_last_insert_rowid(m_db));
}

// Goes through addRows so that the row and its tries are stored together or not at all.
Outcome<void> Record::addRow(const RowFacts& row) {
    return addRows({row});
}

// All or nothing: if the third of five rows fails, none of the five is kept. An empty list commits
// an empty transaction and succeeds. It opens its own transaction and SQLite does not nest them,
// so it must not be called inside another.
Outcome<void> Record::addRows(const QList<RowFacts>& rows) {
    // IMMEDIATE takes the write lock here, so that a wait for another program happens before the
    // first insert.
    int code = exec(m_db, "BEGIN IMMEDIATE");
    if (code != SQLITE_OK) return Outcome<void>::failure(faultOf(m_db, code, m_path));
    for (const RowFacts& row : rows) {
        {
            Statement s(m_db,
                        "INSERT INTO rows(run_id, sheet_row, ended, port, address, new_address, "
                        "address_value, target_value, window, glyph, cells, values_key, "
                        "result, outcome) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
            s.bind(row.runId)
                .bind(qint64(row.sheetRow))
                .bind(isoOf(row.ended))
                .bind(row.port)
                .bind(row.address)
                .bind(row.newAddress)
                .bind(qint64(row.addressValue))
                .bind(qint64(row.targetValue))
                .bind(row.window)
                .bind(row.glyph)
                .bind(columnsJson(row.cells))
                .bind(row.valuesKey)
                .bind(row.result)
                .bind(QString::fromUtf8(QJsonDocument(row.outcome).toJson(QJsonDocument::Compact)));
            // A finished statement ends with SQLITE_DONE; it is turned into SQLITE_OK because the
            // tests below compare with that.
            code = s.done() ? SQLITE_OK : s.code;
        }
        // Kept now because the inserts into tries change the last row id as well. After a failed
        // insert the value is stale, but the loop's condition keeps it from being used.
        const qint64 rowId = sqlite3_last_insert_rowid(m_db);
        for (qsizetype n = 0; code == SQLITE_OK && n < row.tries.size(); ++n) {
            Statement t(m_db,
                        "INSERT INTO tries(row_id, n, address, at_ms, answer) VALUES(?,?,?,?,?)");
            t.bind(rowId)
                .bind(qint64(n + 1))
                .bind(qint64(row.tries[n].address))
                .bind(row.tries[n].atMs)
                .bind(row.tries[n].answer);
            code = t.done() ? SQLITE_OK : t.code;
        }
        if (code != SQLITE_OK) break;
    }
    if (code == SQLITE_OK) code = exec(m_db, "COMMIT");
    if (code != SQLITE_OK) {
        // Worded before the rollback, which would replace the connection's message.
        const QString fault = faultOf(m_db, code, m_path);
        exec(m_db, "ROLLBACK");
        return Outcome<void>::failure(fault);
    }
    return {};
}

// Fills the four columns beginRun left open. A second call for the same run overwrites the first.
Outcome<void> Record::endRun(qint64 runId, const QDateTime& ended, const QString& stopCause,
                             const QString& stopWords, const QString& resultsFile) {
    Statement s(m_db, "UPDATE runs SET ended=?, stop_cause=?, stop_words=?, results_file=? "
                      "WHERE id=?");
    s.bind(isoOf(ended)).bind(stopCause).bind(stopWords).bind(resultsFile).bind(runId);
    if (!s.done()) return Outcome<void>::failure(faultOf(m_db, s.code, m_path));
    return {};
}

namespace {

// The order is a contract with runOf, which reads by position from 0 to 19. A new column goes at
// the end here and is read there too.
const char* const RunColumns =
    "id, started, ended, source, tool_version, operator, sheet_path, sheet_name, sheet_sha256, "
    "workbook_sheet, language, columns, ports, retries, timeout_ms, retry_at_new_address, "
    "rows_planned, stop_cause, stop_words, results_file";

// A run's rows by result word.
QMap<QString, int> countsOf(sqlite3* db, qint64 runId) {
    // Holds only result words that occur: a run with two confirmed rows and nothing else gives one
    // entry, and a word not in the map means no rows.
    QMap<QString, int> counts;
    Statement c(db, "SELECT result, count(*) FROM rows WHERE run_id=? GROUP BY result");
    c.bind(runId);
    while (c.next())
        counts.insert(c.text(0), int(c.integer(1)));
    return counts;
}

// Reads the row the statement stands on, so next() must have returned true. The counts are no
// column; the callers add them with countsOf.
RunFacts runOf(const Statement& s) {
    RunFacts r;
    r.id = s.integer(0);
    r.started = timeOf(s.text(1));
    r.ended = timeOf(s.text(2));
    r.source = s.text(3);
    r.toolVersion = s.text(4);
    r.operatorName = s.text(5);
    r.sheetPath = s.text(6);
    r.sheetName = s.text(7);
    r.sheetDigest = s.text(8);
    r.workbookSheet = s.text(9);
    r.language = s.text(10);
    r.columns = columnsOf(s.text(11));
    r.ports = listOf(s.text(12));
    r.retries = int(s.integer(13));
    r.timeoutMs = int(s.integer(14));
    r.retryAtNewAddress = s.integer(15) != 0;
    r.rowsPlanned = int(s.integer(16));
    r.stopCause = s.text(17);
    r.stopWords = s.text(18);
    r.resultsFile = s.text(19);
    return r;
}

// The same contract with rowOf, positions 0 to 14.
const char* const RowColumns = "id, run_id, sheet_row, ended, port, address, new_address, "
                               "address_value, target_value, window, glyph, cells, values_key, "
                               "result, outcome";

// Leaves tries empty, since they live in their own table; readTries fills them by the id set here.
// An outcome that is no JSON object becomes an empty one.
RowFacts rowOf(const Statement& s) {
    RowFacts r;
    r.id = s.integer(0);
    r.runId = s.integer(1);
    r.sheetRow = int(s.integer(2));
    r.ended = timeOf(s.text(3));
    r.port = s.text(4);
    r.address = s.text(5);
    r.newAddress = s.text(6);
    r.addressValue = int(s.integer(7));
    r.targetValue = int(s.integer(8));
    r.window = s.text(9);
    r.glyph = s.text(10);
    r.cells = columnsOf(s.text(11));
    r.valuesKey = s.text(12);
    r.result = s.text(13);
    r.outcome = QJsonDocument::fromJson(s.text(14).toUtf8()).object();
    return r;
}

} // namespace

// Newest first. Only the fixed parts of the SQL are joined as text; the path and limit are bound,
// the path first because its question mark comes first. A negative limit means no limit to SQLite.
Outcome<QList<RunFacts>> Record::runs(int limit, const QString& sheetPath) {
    const QByteArray sql =
        QByteArray("SELECT ") + RunColumns +
        (sheetPath.isEmpty() ? " FROM runs ORDER BY id DESC LIMIT ?"
                             : " FROM runs WHERE sheet_path=? ORDER BY id DESC LIMIT ?");
    Statement s(m_db, sql.constData());
    if (!sheetPath.isEmpty()) s.bind(sheetPath);
    s.bind(qint64(limit));
    QList<RunFacts> runs;
    while (s.next())
        runs << runOf(s);
    if (s.failed()) return Outcome<QList<RunFacts>>::failure(faultOf(m_db, s.code, m_path));
    for (RunFacts& r : runs)
        r.counts = countsOf(m_db, r.id);
    return runs;
}

// An unknown id is a success with an empty optional; a failure means that the database could not
// be read.
Outcome<std::optional<RunFacts>> Record::run(qint64 id) {
    const QByteArray sql = QByteArray("SELECT ") + RunColumns + " FROM runs WHERE id=?";
    Statement s(m_db, sql.constData());
    s.bind(id);
    std::optional<RunFacts> run;
    if (s.next()) run = runOf(s);
    if (s.failed()) return Outcome<std::optional<RunFacts>>::failure(faultOf(m_db, s.code, m_path));
    if (run) run->counts = countsOf(m_db, id);
    return run;
}

namespace {

// Each row's tries, read after the rows.
void readTries(sqlite3* db, QList<RowFacts>& rows) {
    // Appends, so the rows must come with empty tries, as rowOf leaves them.
    for (RowFacts& r : rows) {
        Statement t(db, "SELECT address, at_ms, answer FROM tries WHERE row_id=? ORDER BY n");
        t.bind(r.id);
        while (t.next())
            r.tries.append({int(t.integer(0)), t.integer(1), t.text(2)});
    }
}

} // namespace

// In the order stored. A run without rows, or an unknown one, gives an empty list.
Outcome<QList<RowFacts>> Record::rowsOf(qint64 runId) {
    const QByteArray sql =
        QByteArray("SELECT ") + RowColumns + " FROM rows WHERE run_id=? ORDER BY id";
    Statement s(m_db, sql.constData());
    s.bind(runId);
    QList<RowFacts> rows;
    while (s.next())
        rows << rowOf(s);
    if (s.failed()) return Outcome<QList<RowFacts>>::failure(faultOf(m_db, s.code, m_path));
    readTries(m_db, rows);
    return rows;
}

// Covers every run of the sheet, not just the last, keyed by valuesKey. The rows come without
// their tries.
Outcome<QMap<QString, RowFacts>> Record::latestOfSheet(const QString& sheetPath) {
    // Rows in the order they ended: a later one of the same values replaces an earlier.
    const QByteArray sql = QByteArray("SELECT ") + RowColumns +
                           " FROM rows WHERE run_id IN (SELECT id FROM runs WHERE sheet_path=?) "
                           "ORDER BY id";
    Statement s(m_db, sql.constData());
    s.bind(sheetPath);
    QMap<QString, RowFacts> latest;
    while (s.next()) {
        RowFacts row = rowOf(s);
        // Insert replaces the value under an equal key: of rows 4 and 9 with the same key, 9
        // stays.
        latest.insert(row.valuesKey, std::move(row));
    }
    if (s.failed()) return Outcome<QMap<QString, RowFacts>>::failure(faultOf(m_db, s.code, m_path));
    return latest;
}

// Say row 10 is a confirmed change to address 5 and row 14 a confirmed change from 5 to 7: row is
// 10 and movedAway is 14. If row 20 then brings a screen back to 5, row is 20 and movedAway is
// empty. With a sheet path, both searches see only that sheet's runs.
Outcome<ScreenAt> Record::screenAt(int address, const QString& sheetPath) {
    const QByteArray bySheet =
        sheetPath.isEmpty() ? QByteArray()
                            : QByteArray(" AND run_id IN (SELECT id FROM runs WHERE sheet_path=?)");
    // The last confirmed change that left a screen at the address ...
    const QByteArray sql = QByteArray("SELECT ") + RowColumns +
                           " FROM rows WHERE target_value=? AND result='confirmed'" + bySheet +
                           " ORDER BY id DESC LIMIT 1";
    Statement s(m_db, sql.constData());
    s.bind(qint64(address));
    if (!sheetPath.isEmpty()) s.bind(sheetPath);
    ScreenAt at;
    if (s.next()) at.row = rowOf(s);
    if (s.failed()) return Outcome<ScreenAt>::failure(faultOf(m_db, s.code, m_path));
    // ... and a later one that took it away.
    const QByteArray later = QByteArray("SELECT ") + RowColumns +
                             " FROM rows WHERE address_value=? AND target_value<>? AND "
                             "result='confirmed' AND id>?" +
                             bySheet + " ORDER BY id DESC LIMIT 1";
    Statement m(m_db, later.constData());
    // A row whose address and target are equal moved nothing and is excluded. Without a row found
    // above, 0 lets any confirmed move away count, since ids start at 1.
    m.bind(qint64(address)).bind(qint64(address)).bind(at.row ? at.row->id : 0);
    if (!sheetPath.isEmpty()) m.bind(sheetPath);
    if (m.next()) at.movedAway = rowOf(m);
    if (m.failed()) return Outcome<ScreenAt>::failure(faultOf(m_db, m.code, m_path));
    // readTries works on a list, so the row is copied into one and back. Tries are read for this
    // row only, not for movedAway.
    QList<RowFacts> rows;
    if (at.row) rows << *at.row;
    readTries(m_db, rows);
    if (at.row) at.row = rows.front();
    return at;
}

} // namespace winscreen::record
