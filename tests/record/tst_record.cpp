// The record of hall runs as the field meets it: another program holding it,
// a damaged file, a process killed in the middle of a run; and the reruns
// that read it, against screens answering as the screens in the field do.

#include "record/record.h"
#include "support/ctlrun.h"
#include "support/examplescreens.h"
#include "support/files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace winscreen;
using namespace winscreen::test;

namespace {

// A Python program on the record (sqlite3, a library nobody here wrote); its
// standard output.
QString python(const QString& script, const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral("-c"), script} + arguments);
    if (!p.waitForFinished(30000)) return QStringLiteral("<python did not end>");
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

QStringList args(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* a : list)
        out << QString::fromUtf8(a);
    return out;
}

} // namespace

class TestRecord : public QObject {
    Q_OBJECT
private slots:
    void heldByAnotherProgram();
    void damagedFileSetAside_data();
    void damagedFileSetAside();
    void laterLayoutRefused();
    void killedRunKeepsItsRows();
};

void TestRecord::heldByAnotherProgram() {
    // Python holds the record's write lock, as another winscreen or a
    // database browser would: the record waits its bounded time, then says
    // so; the command line sends nothing.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("record.sqlite"));
    QVERIFY(record::Record::open(path).record); // a record begun
    QProcess holder;
    holder.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sqlite3, sys, time\n"
                                 "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                 "c.execute('BEGIN EXCLUSIVE')\n"
                                 "print('held', flush=True)\n"
                                 "time.sleep(60)\n"),
                  path});
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
    QElapsedTimer waited;
    waited.start();
    const record::Record::Opened opened = record::Record::open(path, 400);
    QVERIFY(!opened.record);
    QVERIFY2(opened.fault.contains(QStringLiteral("held by another program")),
             qPrintable(opened.fault));
    QVERIFY(waited.elapsed() >= 350);
    QVERIFY(opened.setAside.isEmpty()); // a held record is no damaged one
    // The command line: refused (2) after the wait, nothing on the line.
    ExampleScreens screens({1});
    writeFile(dir.filePath(QStringLiteral("hall.csv")), "address,new-address\n1,11\n");
    const CtlRun r = winscreenctl(args({"site", "hall.csv", "--record", "record.sqlite", "--port"})
                                      << screens.port(),
                                  dir.path());
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(QStringLiteral("is held by another program (waited 5.0 s)")),
             qPrintable(r.err));
    QVERIFY(screens.frames.isEmpty());
    holder.kill();
    holder.waitForFinished();
    // Let go: the same run goes.
    const CtlRun again = winscreenctl(
        args({"site", "hall.csv", "--record", "record.sqlite", "--port"}) << screens.port(),
        dir.path());
    QCOMPARE(again.status, 0);
    QCOMPARE(screens.addresses(), QList<int>{11});
}

void TestRecord::damagedFileSetAside_data() {
    QTest::addColumn<bool>("database"); // a real record damaged, or no database at all
    QTest::newRow("no database") << false;
    QTest::newRow("a record's pages overwritten") << true;
}

void TestRecord::damagedFileSetAside() {
    QFETCH(bool, database);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("record.sqlite"));
    QByteArray bytes;
    if (database) {
        {
            auto opened = record::Record::open(path);
            QVERIFY(opened.record);
            record::RunFacts run;
            run.started = QDateTime::currentDateTime();
            for (int i = 0; i < 200; ++i) { // pages enough to damage some
                run.sheetPath = QStringLiteral("/site/hall-%1.csv").arg(i);
                QVERIFY(opened.record->beginRun(run));
            }
        }
        // Checkpointed into the file, then its second half overwritten.
        QCOMPARE(python(QStringLiteral("import sqlite3, sys\n"
                                       "c = sqlite3.connect(sys.argv[1])\n"
                                       "c.execute('PRAGMA wal_checkpoint(TRUNCATE)')\n"
                                       "c.execute('PRAGMA journal_mode=DELETE')\n"
                                       "print('ok')"),
                        {path}),
                 QStringLiteral("ok"));
        bytes = readFile(path);
        QVERIFY(bytes.size() > 8192);
        for (qsizetype i = bytes.size() / 2; i < bytes.size(); ++i)
            bytes[i] = char(0xA5);
    } else {
        bytes = QByteArray("a spreadsheet saved here by mistake\n").repeated(300);
    }
    writeFile(path, bytes);
    // winscreenctl sets it aside, says so, and begins a new record.
    const CtlRun r = winscreenctl(args({"record", "--record", "record.sqlite"}), dir.path());
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.contains(QStringLiteral("was damaged: it was set aside as")), qPrintable(r.err));
    const QStringList aside =
        QDir(dir.path()).entryList({QStringLiteral("record.sqlite.damaged-*")}, QDir::Files);
    QVERIFY2(aside.size() == 1, qPrintable(aside.join(u' ')));
    QCOMPARE(readFile(dir.filePath(aside.front())), bytes); // kept as it was
    QVERIFY2(r.out.contains(QStringLiteral("no run in the record")), qPrintable(r.out));
    QCOMPARE(python(QStringLiteral("import sqlite3, sys\n"
                                   "c = sqlite3.connect(sys.argv[1])\n"
                                   "print(c.execute('PRAGMA integrity_check').fetchone()[0],\n"
                                   "      c.execute('PRAGMA user_version').fetchone()[0])"),
                    {path}),
             QStringLiteral("ok %1").arg(record::SchemaVersion));
}

void TestRecord::laterLayoutRefused() {
    // A record of a later layout is neither changed nor set aside.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("record.sqlite"));
    QCOMPARE(python(QStringLiteral("import sqlite3, sys\n"
                                   "c = sqlite3.connect(sys.argv[1])\n"
                                   "c.execute('PRAGMA user_version=99')\n"
                                   "print('ok')"),
                    {path}),
             QStringLiteral("ok"));
    const QByteArray before = readFile(path);
    const record::Record::Opened opened = record::Record::open(path);
    QVERIFY(!opened.record);
    QVERIFY2(opened.fault.contains(QStringLiteral("later version")), qPrintable(opened.fault));
    QCOMPARE(readFile(path), before);
}

void TestRecord::killedRunKeepsItsRows() {
    // Ten screens on a line answering as in the field, an eleventh row whose
    // screen is not there in the middle. The run is killed (SIGKILL) while it
    // waits for that row: every row confirmed before is in the record.
    ExampleScreens screens({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    QTemporaryDir dir;
    QByteArray sheet = "address,new-address,upper-stored\n";
    for (int a = 1; a <= 5; ++a)
        sheet += QByteArray::number(a) + ',' + QByteArray::number(a + 20) + ",业务\n";
    sheet += "99,98,业务\n"; // sheet row 7: nobody answers
    for (int a = 6; a <= 10; ++a)
        sheet += QByteArray::number(a) + ',' + QByteArray::number(a + 20) + ",业务\n";
    writeFile(dir.filePath(QStringLiteral("hall.csv")), sheet);
    const QString record = dir.filePath(QStringLiteral("record.sqlite"));
    const QStringList site =
        args({"site", "hall.csv", "--retries", "0", "--record", "record.sqlite", "--port"})
        << screens.port();
    const CtlRun killed =
        winscreenctl(site + args({"--timeout", "20000"}), dir.path(), [&](QProcess& p) {
            QTRY_COMPARE_WITH_TIMEOUT(screens.frames.size(), 6, 20000);
            QTest::qWait(500); // the sixth frame, to nobody, waits 20 s
            ::kill(pid_t(p.processId()), SIGKILL);
        });
    QCOMPARE(killed.status, -1); // killed
    QCOMPARE(screens.addresses().mid(0, 5), (QList<int>{21, 22, 23, 24, 25}));
    // Read by SQLite's own Python binding: whole, and every confirmed row there.
    QCOMPARE(python(QStringLiteral("import sqlite3, sys\n"
                                   "c = sqlite3.connect(sys.argv[1])\n"
                                   "print(c.execute('PRAGMA integrity_check').fetchone()[0])\n"
                                   "print(c.execute('SELECT count(*) FROM runs WHERE ended IS "
                                   "NULL').fetchone()[0])\n"
                                   "for r in c.execute('SELECT sheet_row, result, target_value "
                                   "FROM rows ORDER BY id'):\n"
                                   "    print(*r)"),
                    {record}),
             QStringLiteral("ok\n1\n2 confirmed 21\n3 confirmed 22\n4 confirmed 23\n"
                            "5 confirmed 24\n6 confirmed 25"));
    const CtlRun listed = winscreenctl(args({"record", "--record", "record.sqlite"}), dir.path());
    QVERIFY2(listed.out.contains(QStringLiteral("5 of 11 rows: 5 confirmed; never ended")),
             qPrintable(listed.out));

    // --rerun-failed: the confirmed rows are skipped with when they were
    // confirmed; the rest go, the missing screen's row among them.
    screens.frames.clear();
    const CtlRun rerun =
        winscreenctl(site + args({"--timeout", "400", "--rerun-failed"}), dir.path());
    QCOMPARE(rerun.status, 3); // row 7's screen is not there
    QCOMPARE(rerun.out.count(QRegularExpression(
                 QStringLiteral("row \\d: screen \\d: confirmed \\d{4}-\\d\\d-\\d\\d "
                                "\\d\\d:\\d\\d:\\d\\d with the same values \\(run 1\\): skipped"))),
             5);
    QCOMPARE(screens.frames.size(), 6); // row 7 and the five after it, one frame each
    QCOMPARE(screens.addresses(), (QList<int>{21, 22, 23, 24, 25, 26, 27, 28, 29, 30}));
    for (const QByteArray& frame : screens.frames)
        QVERIFY(quint8(frame[2]) == 99 || quint8(frame[2]) >= 6);
    // Again: only row 7 is left; --rows picks one of the done rows, skipped
    // unless --again.
    screens.frames.clear();
    const CtlRun last =
        winscreenctl(site + args({"--timeout", "300", "--rerun-failed"}), dir.path());
    QCOMPARE(last.status, 3);
    QCOMPARE(screens.frames.size(), 1);
    QCOMPARE(quint8(screens.frames[0][2]), quint8(99));
    const CtlRun skipped =
        winscreenctl(site + args({"--timeout", "300", "--rows", "3"}), dir.path());
    QCOMPARE(skipped.status, 0);
    QVERIFY2(skipped.out.contains(QStringLiteral("nothing to send")), qPrintable(skipped.out));
    QCOMPARE(screens.frames.size(), 1);
    const CtlRun forced =
        winscreenctl(site + args({"--timeout", "300", "--rows", "3", "--again"}), dir.path());
    QCOMPARE(forced.status, 3); // the screen has left address 2
    QCOMPARE(screens.frames.size(), 2);
    QCOMPARE(quint8(screens.frames[1][2]), quint8(2));

    // What the screen now at 22 was given, and a sheet for its replacement.
    const CtlRun screen = winscreenctl(
        args({"record", "screen", "22", "--record", "record.sqlite", "--as-sheet", "spare.csv"}),
        dir.path());
    QCOMPARE(screen.status, 0);
    QVERIFY2(screen.out.contains(QStringLiteral("screen at 22: confirmed")) &&
                 screen.out.contains(QStringLiteral("run 1 (")) &&
                 screen.out.contains(QStringLiteral("upper-stored: 业务")),
             qPrintable(screen.out));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("spare.csv"))),
             QByteArray("\xEF\xBB\xBF"
                        "address,new-address,upper-stored\r\n2,22,业务\r\n"));
    // The sheet reads as a sheet.
    const CtlRun dry = winscreenctl(args({"site", "spare.csv", "--dry-run"}), dir.path());
    QCOMPARE(dry.status, 0);
}

QTEST_MAIN(TestRecord)
#include "tst_record.moc"
