/*
 * Turns a hall run into what the record keeps and back again. RunRecorder posts jobs to a
 * RecordWriter: the constructor begins the run, rowEnded hands over a row, and postRunEnded adds
 * the rows left and closes the run. The jobs share one State: the run's id that the first job
 * sets, the first fault met, and the rows still to be written. The free functions do the
 * converting: rowFactsOf and factsOf on the way in, outcomeOf on the way out. valuesKeyOf ties the
 * two directions, since earlierRowsOf finds a screen's earlier row by the same key that rowFactsOf
 * stored.
 */
#include "site/runrecord.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace winscreen::site {

// The port passed in is the one really used, so callers resolve an empty port cell to the default
// first. With default COM3, a row with an empty port cell and one that says COM3 get the same key
// if their other cells agree. Spaces around a text do not count, but a column that is present and
// empty does.
QString valuesKeyOf(const Screen& s, const QString& port) {
    QJsonArray cells;
    for (const auto& [name, text] : s.cells)
        if (name != QLatin1String("port")) cells.append(QJsonArray{name, text.trimmed()});
    // JSON keeps the cells apart: "a", "bc" and "ab", "c" would run together if simply joined. The
    // key is stored with each row, so any change to this form or to the order of the cells stops
    // rows already kept from matching.
    const QByteArray canonical =
        QJsonDocument(QJsonArray{port, cells}).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(
        QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toHex());
}

namespace {

// These words are stored in the record and read back by statusOf; a word changed here makes rows
// already kept read as NoReply.
const char* statusName(ParameterOutcome::Status status) {
    switch (status) {
    case ParameterOutcome::Status::Confirmed:
        return "confirmed";
    case ParameterOutcome::Status::NoReply:
        return "no-reply";
    case ParameterOutcome::Status::AnsweredAtNewAddress:
        return "new-address";
    case ParameterOutcome::Status::PortLost:
        return "port-lost";
    case ParameterOutcome::Status::Interrupted:
        return "interrupted";
    }
    return "no-reply";
}

// Tries each status against statusName, so the words stand in one place. A new status must be
// added to this list too, or it is written but not read back.
ParameterOutcome::Status statusOf(const QString& name) {
    for (const auto s : {ParameterOutcome::Status::Confirmed, ParameterOutcome::Status::NoReply,
                         ParameterOutcome::Status::AnsweredAtNewAddress,
                         ParameterOutcome::Status::PortLost, ParameterOutcome::Status::Interrupted})
        if (name == QLatin1String(statusName(s))) return s;
    // An unknown word counts as no reply, so it can never pass for a confirmed screen.
    return ParameterOutcome::Status::NoReply;
}

const char* causeName(Stop::Cause cause) {
    switch (cause) {
    case Stop::Cause::None:
        return "";
    case Stop::Cause::LostPort:
        return "lost-port";
    case Stop::Cause::Signal:
        return "signal";
    case Stop::Cause::Operator:
        return "operator";
    }
    return "";
}

// None is not in the list: it is what any word that matches no cause gives, a missing "stop"
// included.
Stop::Cause causeOf(const QString& name) {
    for (const auto c : {Stop::Cause::LostPort, Stop::Cause::Signal, Stop::Cause::Operator})
        if (name == QLatin1String(causeName(c))) return c;
    return Stop::Cause::None;
}

} // namespace

// Writes the outcome sparsely: a part that was not planned or did not happen leaves no key, and
// outcomeOf reads the gap as a default. The keys are shared with outcomeOf and must change in
// both. The result word and the log of tries are not here; rowFactsOf puts them in fields of their
// own.
QJsonObject factsOf(const RowOutcome& o) {
    QJsonObject facts;
    facts[QStringLiteral("old-address")] = o.oldAddress;
    facts[QStringLiteral("new-address")] = o.newAddress;
    // The key "parameters" doubles as the mark that parameters were planned: outcomeOf sets
    // parametersPlanned by its presence alone, so it has to be written whatever the status.
    if (o.parametersPlanned) {
        facts[QStringLiteral("parameters")] = QString::fromLatin1(statusName(o.parameterStatus));
        facts[QStringLiteral("tries")] = o.tries;
        facts[QStringLiteral("answered-try")] = o.answeredTry;
        facts[QStringLiteral("parameters-ms")] = o.parametersMs;
        facts[QStringLiteral("answering-address")] = o.answeringAddress;
    }
    if (!o.glyphFile.isEmpty()) {
        facts[QStringLiteral("glyph")] = o.glyphFile;
        facts[QStringLiteral("glyph-sent")] = o.glyphSent;
    }
    if (o.textsPlanned > 0) {
        facts[QStringLiteral("texts")] = o.textsPlanned;
        facts[QStringLiteral("texts-sent")] = o.textsSent;
    }
    facts[QStringLiteral("frames-after")] = o.framesAfter;
    if (o.notAllLeft) facts[QStringLiteral("not-all-left")] = true;
    if (o.stop.stopped()) {
        facts[QStringLiteral("stop")] = QString::fromLatin1(causeName(o.stop.cause));
        facts[QStringLiteral("stop-signal")] = o.stop.signal;
        facts[QStringLiteral("stop-words")] = o.stop.words;
    }
    if (o.serverReset) facts[QStringLiteral("server-reset")] = true;
    if (!o.refused.isEmpty()) {
        QJsonArray refused;
        for (const auto& [column, why] : o.refused)
            refused.append(QJsonArray{column, why});
        facts[QStringLiteral("refused")] = refused;
    }
    if (!o.lineFault.isEmpty()) facts[QStringLiteral("line-fault")] = o.lineFault;
    if (o.notReached) facts[QStringLiteral("not-reached")] = true;
    return facts;
}

// The reverse of rowFactsOf for the outcome part, drawn from three places: the result word, the
// JSON facts and the list of tries. Missing keys are no error; each value falls back to a default.
RowOutcome outcomeOf(const record::RowFacts& row) {
    const QJsonObject& f = row.outcome;
    RowOutcome o;
    o.result = resultOfWord(row.result);
    // The addresses fall back to the row's own fields when the facts do not hold them.
    o.oldAddress = f.value(QStringLiteral("old-address")).toString(row.address);
    o.newAddress = f.value(QStringLiteral("new-address")).toString(row.newAddress);
    if (f.contains(QStringLiteral("parameters"))) {
        o.parametersPlanned = true;
        o.parameterStatus = statusOf(f.value(QStringLiteral("parameters")).toString());
        o.tries = f.value(QStringLiteral("tries")).toInt();
        o.answeredTry = f.value(QStringLiteral("answered-try")).toInt();
        // A missing time reads as -1, which keeps it apart from a measured 0 ms.
        o.parametersMs = f.value(QStringLiteral("parameters-ms")).toInteger(-1);
        o.answeringAddress = f.value(QStringLiteral("answering-address")).toInt();
    }
    for (const record::Try& t : row.tries)
        o.tryLog.append({quint8(t.address), t.atMs, t.answer == QLatin1String("new-address")});
    o.glyphFile = f.value(QStringLiteral("glyph")).toString();
    o.glyphSent = f.value(QStringLiteral("glyph-sent")).toBool();
    o.textsPlanned = f.value(QStringLiteral("texts")).toInt();
    o.textsSent = f.value(QStringLiteral("texts-sent")).toInt();
    o.framesAfter = f.value(QStringLiteral("frames-after")).toInt();
    o.notAllLeft = f.value(QStringLiteral("not-all-left")).toBool();
    o.stop.cause = causeOf(f.value(QStringLiteral("stop")).toString());
    o.stop.signal = f.value(QStringLiteral("stop-signal")).toInt();
    o.stop.words = f.value(QStringLiteral("stop-words")).toString();
    o.serverReset = f.value(QStringLiteral("server-reset")).toBool();
    for (const QJsonValue v : f.value(QStringLiteral("refused")).toArray())
        o.refused.append({v.toArray().at(0).toString(), v.toArray().at(1).toString()});
    o.lineFault = f.value(QStringLiteral("line-fault")).toString();
    o.notReached = f.value(QStringLiteral("not-reached")).toBool();
    return o;
}

// Builds everything about a row except its runId, which may not be known yet; the writer's job
// fills that in just before the row is added.
record::RowFacts rowFactsOf(const Screen& s, const QString& port, const RowOutcome& o) {
    record::RowFacts row;
    row.sheetRow = s.row;
    // Taken when the facts are built, on the caller's thread, so a row that has to wait for the
    // record still keeps the time it ended.
    row.ended = QDateTime::currentDateTime();
    row.port = port;
    row.address = s.address;
    row.newAddress = s.newAddress;
    row.addressValue = s.addressValue;
    row.targetValue = s.targetValue;
    for (const auto& [name, text] : s.cells)
        if (name == QLatin1String("window")) row.window = text.trimmed();
    row.glyph = s.glyph ? s.glyph->path : QString();
    row.cells = s.cells;
    row.valuesKey = valuesKeyOf(s, port);
    row.result = fileWord(o.result);
    row.outcome = factsOf(o);
    // Each try's answer: the answered one as it was taken, the others none.
    for (qsizetype t = 0; t < o.tryLog.size(); ++t) {
        QString answer = QStringLiteral("none");
        // answeredTry counts from 1 and t from 0. With three tries and answeredTry 2, the answers
        // are none, confirmed, none, or none, new-address, none when the new address answered.
        // With answeredTry 0 every try gets none.
        if (o.answeredTry == t + 1)
            answer = o.parameterStatus == ParameterOutcome::Status::AnsweredAtNewAddress
                         ? QStringLiteral("new-address")
                         : QStringLiteral("confirmed");
        row.tries.append({o.tryLog[t].address, o.tryLog[t].atMs, answer});
    }
    return row;
}

record::RunFacts runFactsOf(const RunHeading& heading, const Sheet& form, const QString& source,
                            const WaitOptions& wait, int rowsPlanned) {
    record::RunFacts facts;
    facts.started = heading.started;
    facts.source = source;
    facts.toolVersion = heading.toolVersion;
    facts.operatorName = heading.operatorName;
    // canonicalFilePath resolves links and relative parts, so one file has one path however it was
    // named. It gives an empty string when the file does not exist.
    facts.sheetPath = QFileInfo(heading.sheet).canonicalFilePath();
    facts.sheetName = QFileInfo(heading.sheet).fileName();
    facts.sheetDigest = QString::fromLatin1(form.digest.toHex());
    facts.workbookSheet = form.workbookSheet;
    facts.language =
        heading.language == Language::Chinese ? QStringLiteral("zh") : QStringLiteral("en");
    facts.columns = heading.columns;
    facts.ports = heading.ports;
    facts.retries = wait.retries;
    facts.timeoutMs = wait.timeoutMs;
    facts.retryAtNewAddress = wait.retryAtNewAddress;
    facts.rowsPlanned = rowsPlanned;
    return facts;
}

// Matches by values, not by row number: a row moved within the sheet is still found, and one with
// an edited cell is not. The result is keyed by the row's number in the sheet as it is now. On
// failure it is empty, and only fault tells that from a sheet with no earlier rows.
EarlierRows earlierRowsOf(record::Record& record, const QString& sheetPath,
                          const QList<Screen>& screens, const QString& defaultPort,
                          QString* fault) {
    EarlierRows earlier;
    const Outcome<QMap<QString, record::RowFacts>> latest = record.latestOfSheet(sheetPath);
    if (!latest) {
        if (fault) *fault = latest.reason();
        return earlier;
    }
    for (const Screen& s : screens) {
        const auto row = latest->constFind(valuesKeyOf(s, s.port.isEmpty() ? defaultPort : s.port));
        if (row != latest->cend()) earlier.insert(s.row, {outcomeOf(*row), row->ended, row->runId});
    }
    return earlier;
}

// Held by a shared pointer that every posted job copies, so it outlives the recorder when jobs are
// still queued.
struct RunRecorder::State {
    QMutex mutex;
    qint64 runId = 0;                // guarded by mutex
    QString fault;                   // guarded by mutex
    // A row is entered when it is handed over, ahead of the write itself, so that the run's end
    // does not post a row that is still queued or waiting a second time.
    QSet<int> written;               // sheet rows in the record; guarded by mutex
    QList<record::RowFacts> waiting; // rows the record would not take yet; the writer's alone
};

RunRecorder::RunRecorder(std::shared_ptr<record::RecordWriter> writer, const record::RunFacts& run,
                         const QString& defaultPort)
    : m_writer(std::move(writer))
    , m_state(std::make_shared<State>())
    , m_defaultPort(defaultPort) {
    // Must be the first job posted: the later ones read the runId it sets. If the run cannot
    // begin, runId stays 0 and fault holds the reason.
    m_writer->post([state = m_state, run](record::Record* record, const QString& fault) {
        const QMutexLocker lock(&state->mutex);
        if (!record) {
            state->fault = fault;
            return;
        }
        const Outcome<qint64> id = record->beginRun(run);
        if (id)
            state->runId = *id;
        else
            state->fault = id.reason();
    });
}

namespace {

// Writes the rows waiting, then row; a row the record will not take waits
// for the next (another program may hold the record for a while).
void writeRow(record::Record* record, const QString& fault, QMutex& mutex, qint64 runId,
              QList<record::RowFacts>& waiting, QString& firstFault,
              std::optional<record::RowFacts> row) {
    // Appended before anything is tried, so rows go in oldest first. If row 5 is refused and row 6
    // follows, both wait in that order, and a later call with row 7 writes 5, 6, 7.
    if (row) waiting.append(std::move(*row));
    // With no run to belong to, the rows stay in waiting; the job that tried to begin the run has
    // already set the fault.
    if (runId == 0) return;
    while (!waiting.isEmpty()) {
        waiting.front().runId = runId;
        const Outcome<void> added =
            record ? record->addRow(waiting.front()) : Outcome<void>::failure(fault);
        if (!added) {
            // Only the fault needs the lock: waiting is touched by the writer's jobs alone. The
            // first reason is kept and later ones do not replace it.
            const QMutexLocker lock(&mutex);
            if (firstFault.isEmpty()) firstFault = added.reason();
            return;
        }
        // Removed only once the record has taken it, so a refused row stays at the front for the
        // next try.
        waiting.removeFirst();
    }
}

} // namespace

// The facts are built here and moved into the job, so neither the screen nor the outcome has to
// live until the writer gets to it.
void RunRecorder::rowEnded(const Screen& s, const RowOutcome& outcome) {
    record::RowFacts row = rowFactsOf(s, s.port.isEmpty() ? m_defaultPort : s.port, outcome);
    {
        const QMutexLocker lock(&m_state->mutex);
        m_state->written.insert(s.row);
    }
    m_writer->post([state = m_state, row = std::move(row)](record::Record* record,
                                                           const QString& fault) mutable {
        qint64 runId = 0;
        {
            // Copied out and the lock released before writeRow, which locks the same mutex itself
            // when a row fails; QMutex is not recursive, so holding it here would deadlock.
            const QMutexLocker lock(&state->mutex);
            runId = state->runId;
        }
        writeRow(record, fault, state->mutex, runId, state->waiting, state->fault, std::move(row));
    });
}

void RunRecorder::postRunEnded(const QList<Screen>& rows, const RunResults& results,
                               const QString& resultsFile,
                               std::function<void(qint64, QString)> done) {
    QList<record::RowFacts> left;
    {
        const QMutexLocker lock(&m_state->mutex);
        // Takes the rows that have a result but were never handed over. With rows 2, 3 and 4,
        // results for 2 and 3, and 2 already written, only 3 is left; 4 has nothing to record.
        // Marking them written keeps a second call from adding them again.
        for (const Screen& s : rows)
            if (!m_state->written.contains(s.row) && results.rows.contains(s.row)) {
                left << rowFactsOf(s, s.port.isEmpty() ? m_defaultPort : s.port,
                                   results.rows.value(s.row));
                m_state->written.insert(s.row);
            }
    }
    // Copied, since results belongs to the caller and may be gone when the job runs.
    const Stop stop = results.stop;
    m_writer->post([state = m_state, left, stop, resultsFile,
                    done = std::move(done)](record::Record* record, const QString& fault) {
        qint64 runId = 0;
        {
            const QMutexLocker lock(&state->mutex);
            runId = state->runId;
        }
        // The rows waiting first, each as it ended; then those the run left,
        // together (one sync for all: a stopped run ends at once).
        writeRow(record, fault, state->mutex, runId, state->waiting, state->fault, std::nullopt);
        if (!left.isEmpty() && runId > 0) {
            // The lambda is not mutable, so its captured list is const; the run's id goes into a
            // copy.
            QList<record::RowFacts> leftRows = left;
            for (record::RowFacts& row : leftRows)
                row.runId = runId;
            const Outcome<void> added =
                record ? record->addRows(leftRows) : Outcome<void>::failure(fault);
            const QMutexLocker lock(&state->mutex);
            if (!added && state->fault.isEmpty()) state->fault = added.reason();
        }
        // The run is closed even when some rows were refused; their reason is already in fault and
        // is not overwritten by one from here.
        if (record && runId > 0) {
            const Outcome<void> ended =
                record->endRun(runId, QDateTime::currentDateTime(),
                               QString::fromLatin1(causeName(stop.cause)), stop.words, resultsFile);
            const QMutexLocker lock(&state->mutex);
            if (!ended && state->fault.isEmpty()) state->fault = ended.reason();
        }
        // Read under the lock but passed on after it is released, so done may call runId() or
        // fault() without blocking itself.
        QString f;
        {
            const QMutexLocker lock(&state->mutex);
            f = state->fault;
        }
        if (done) done(runId, f);
    });
}

void RunRecorder::runEnded(const QList<Screen>& rows, const RunResults& results,
                           const QString& resultsFile) {
    // No callback is given: the flush that follows does the waiting, and the caller reads fault()
    // afterwards.
    postRunEnded(rows, results, resultsFile, {});
    m_writer->flush();
}

// Locked because the id is set on the writer's thread while others may ask for it.
qint64 RunRecorder::runId() const {
    const QMutexLocker lock(&m_state->mutex);
    return m_state->runId;
}

QString RunRecorder::fault() const {
    const QMutexLocker lock(&m_state->mutex);
    return m_state->fault;
}

} // namespace winscreen::site
