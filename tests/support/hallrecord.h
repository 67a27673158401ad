/*
 * Builds each row purely from its index, so a test can work out the expected addresses, texts and
 * result without reading the record back. The small index functions supply those values.
 * writeHallRun opens the record, begins the run to get its id, turns each index into a screen and
 * an outcome, stores the converted rows in one call and ends the run. A failing step returns early
 * with its reason in the HallRun.
 */
#pragma once
// A record holding one hall run of many rows, written through the record's
// own interface as a run writes it: most rows confirmed, the rest no reply,
// sent, not sent (a refused cell) and stopped, in that rhythm. For the
// report's tests and its benchmark, where running a thousand screens first
// would only cost time.

#include "record/record.h"
#include "site/runrecord.h"

#include <QDateTime>

namespace winscreen::test {

// Judge success by an empty fault, not by runId: when adding the rows or ending the run fails,
// runId and the counts are already filled in.
struct HallRun {
    qint64 runId = 0;
    QString fault;
    int confirmed = 0, noReply = 0, sent = 0, notSent = 0, stopped = 0;
};

// The result of the row at index i (0-based) in the rhythm.
inline site::RowResult hallResultOf(int i) {
    // The residues do not overlap, so the order of the tests does not matter. Each 100 rows give
    // 94 confirmed, 2 no reply (7, 57), 2 sent (19, 69), 1 not sent (33) and 1 stopped (71).
    if (i % 50 == 7) return site::RowResult::NoReply;
    if (i % 50 == 19) return site::RowResult::Sent;
    if (i % 100 == 33) return site::RowResult::NotSent;
    if (i % 100 == 71) return site::RowResult::Stopped;
    return site::RowResult::Confirmed;
}
// The row's old address, new address and texts.
inline int hallAddressOf(int i) {
    return i % 200 + 1;
}
inline int hallTargetOf(int i) {
    // Runs from 20 to 219 and repeats after 200 rows: index 0 moves address 1 to 27, index 193
    // moves 194 to 20.
    return (i + 7) % 200 + 20;
}
inline QString hallUpperOf(int i) {
    return QStringLiteral("业务%1").arg(i + 1);
}
inline QString hallLowerOf(int i) {
    return QStringLiteral("请%1号").arg(i % 90 + 10);
}

inline HallRun writeHallRun(const QString& recordPath, const QString& sheetPath, int rows,
                            const QString& language = QStringLiteral("zh")) {
    HallRun made;
    record::Record::Opened opened = record::Record::open(recordPath);
    if (!opened.record) {
        made.fault = opened.fault;
        return made;
    }
    record::Record& r = *opened.record;
    record::RunFacts run;
    run.started = QDateTime(QDate(2026, 12, 18), QTime(9, 30, 0));
    run.source = QStringLiteral("winscreenctl");
    run.toolVersion = QStringLiteral("winscreenctl 1.0.0");
    run.operatorName = QStringLiteral("李工");
    run.sheetPath = sheetPath;
    run.sheetName = sheetPath.section(u'/', -1);
    run.sheetDigest =
        QStringLiteral("3f1c9a0b7d2e4f6a8b1c3d5e7f9a0b2c4d6e8f0a1b3c5d7e9f1a2b4c6d8e0f1a");
    run.language = language;
    // The cells of each row below use these same five keys, so change both together.
    run.columns = {{QStringLiteral("address"), QStringLiteral("原屏地址")},
                   {QStringLiteral("new-address"), QStringLiteral("新屏地址")},
                   {QStringLiteral("window"), QStringLiteral("新窗口号")},
                   {QStringLiteral("upper-stored"), QStringLiteral("上行上电信息（存储）")},
                   {QStringLiteral("lower-call"), QStringLiteral("下行临时信息（呼叫信息）")}};
    run.ports = {QStringLiteral("/dev/ttyUSB0")};
    run.retries = 3;
    run.timeoutMs = 3000;
    run.rowsPlanned = rows;
    const Outcome<qint64> id = r.beginRun(run);
    if (!id) {
        made.fault = id.reason();
        return made;
    }
    made.runId = *id;
    QList<record::RowFacts> all;
    for (int i = 0; i < rows; ++i) {
        site::Screen s;
        s.row = i + 2;
        s.address = QString::number(hallAddressOf(i));
        s.newAddress = QString::number(hallTargetOf(i));
        s.addressValue = hallAddressOf(i);
        s.targetValue = hallTargetOf(i);
        s.cells = {{QStringLiteral("address"), s.address},
                   {QStringLiteral("new-address"), s.newAddress},
                   {QStringLiteral("window"), QString::number(i % 150 + 1)},
                   {QStringLiteral("upper-stored"), hallUpperOf(i)},
                   {QStringLiteral("lower-call"), hallLowerOf(i)}};
        site::RowOutcome o;
        o.result = hallResultOf(i);
        o.oldAddress = s.address;
        o.newAddress = s.newAddress;
        o.textsPlanned = 2;
        switch (o.result) {
        case site::RowResult::Confirmed:
            o.parametersPlanned = true;
            o.parameterStatus = ParameterOutcome::Status::Confirmed;
            o.tries = 1;
            o.answeredTry = 1;
            o.parametersMs = 60 + i % 7;
            o.textsSent = 2;
            ++made.confirmed;
            break;
        case site::RowResult::NoReply:
            o.parametersPlanned = true;
            o.parameterStatus = ParameterOutcome::Status::NoReply;
            // The first try plus the 3 retries; at 3000 ms each they take 12000 ms, and the time
            // below adds 20.
            o.tries = 4;
            o.parametersMs = 12020;
            ++made.noReply;
            break;
        case site::RowResult::Sent:
            o.textsSent = 2;
            ++made.sent;
            break;
        case site::RowResult::NotSent:
            o.refused = {{QStringLiteral("新屏地址"), QStringLiteral("应为 1 到 254，而不是 300")}};
            ++made.notSent;
            break;
        case site::RowResult::Stopped:
            o.parametersPlanned = true;
            o.parameterStatus = ParameterOutcome::Status::NoReply;
            // Stopped during the first try: 800 ms is well short of the 3000 ms timeout.
            o.tries = 1;
            o.parametersMs = 800;
            o.stop.cause = Stop::Cause::Operator;
            o.stop.words = QStringLiteral("操作员已停止");
            ++made.stopped;
            break;
        default:
            break;
        }
        record::RowFacts row = site::rowFactsOf(s, run.ports.first(), o);
        // Ties the row to the run, which is why beginRun has to come first.
        row.runId = made.runId;
        // Rows end one second apart. With 1000 rows the last ends at 9:46:39 and the run at
        // 9:46:45.
        row.ended = run.started.addSecs(i);
        all << row;
    }
    if (const Outcome<void> added = r.addRows(all); !added) {
        made.fault = added.reason();
        return made;
    }
    const Outcome<void> ended = r.endRun(made.runId, run.started.addSecs(rows + 5), {}, {}, {});
    if (!ended) made.fault = ended.reason();
    return made;
}

} // namespace winscreen::test
