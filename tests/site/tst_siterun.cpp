// The hall engine in process, as both front ends use it: a sheet read, its
// rows run against screens on a pseudo-terminal that answer as field screens
// do, each row's outcome handed back by its row, the stop's cause, and the
// results file written by its name.

#include "site/columns.h"
#include "site/lines.h"
#include "site/results.h"
#include "site/siterun.h"
#include "support/examplescreens.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>

using namespace winscreen;
using namespace winscreen::site;

class TestSiteRun : public QObject {
    Q_OBJECT
private slots:
    void columnsInEitherLanguage_data();
    void columnsInEitherLanguage();
    void unknownColumnRefusedWithTheNames();
    void fixtureSheetsOfEveryForm_data();
    void fixtureSheetsOfEveryForm();
    void rowsAnsweredByRow();
    void stopBeforeTheRun_data();
    void stopBeforeTheRun();
    void everyRefusedCellOfARowNamed_data();
    void everyRefusedCellOfARowNamed();
    void everyRowOfACheckedSheetInTheResults();
    void resultsFileByItsName_data();
    void resultsFileByItsName();
    void lookupsOfASheetAtOnce();

private:
    QString writeSheet(const QByteArray& text) {
        const QString path = m_dir.filePath(QStringLiteral("hall.csv"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return {};
        return path;
    }
    RunOptions options(const QString& port) {
        RunOptions o;
        o.wait = {1, 300};
        o.defaultPort = port;
        return o;
    }
    QTemporaryDir m_dir;
};

// The frames a screen of the sheet would be sent, in order.
static QList<QByteArray> framesOf(const Screen& s) {
    QList<QByteArray> frames;
    if (s.parameters)
        frames << QByteArray::number(s.parameters->address) + '>' +
                      QByteArray::number(s.parameters->newAddress);
    for (const MessageFrame& text : s.texts)
        frames << text.bytes;
    return frames;
}

void TestSiteRun::columnsInEitherLanguage_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("column");
    const QList<std::pair<const char*, const char*>> rows = {
        {"address", "address"},
        {" ADDRESS ", "address"},
        {"原屏地址(001-255)：", "address"},
        {"原屏地址：", "address"},
        {"原屏地址", "address"},
        {"屏地址：", "address"},
        {"新屏地址(001-254):", "new-address"},
        {"新窗口号(①-150)：", "window"},
        {"窗口号", "window-kind"},
        {"窗口号点阵：", "glyph-kind"},
        {"屏长度(显示点阵数)：", "length"},
        {"左移速度", "speed"},
        {"上行上电信息（存储）", "upper-stored"},
        {"上行上电信息(存储)", "upper-stored"},
        {"下行临时信息（呼叫信息）：", "lower-call"},
        {"OE极性", "oe"},
        {"呼叫内容颜色(1-7)：", ""}, // two values under one caption: named apart
        {"呼叫内容颜色（汉字）", "chinese-call-colour"}, // as the window names its two fields
        {"呼叫内容颜色(字符)：", "ascii-call-colour"},
        {"背景显示颜色（内容）", "content-background"},
        {"背景显示颜色(0-7)：", ""},
        {"", ""},
        {"(001-255)", ""},
        {"colour", ""},
    };
    for (const auto& [header, column] : rows)
        QTest::newRow(header) << QString::fromUtf8(header) << QString::fromUtf8(column);
}

void TestSiteRun::columnsInEitherLanguage() {
    QFETCH(QString, header);
    QFETCH(QString, column);
    QCOMPARE(columnNamed(header).value_or(QString()), column);
}

void TestSiteRun::unknownColumnRefusedWithTheNames() {
    const QString path = writeSheet("原屏地址,窗口颜色\n1,2\n");
    try {
        (void)readSheet(path, {});
        QFAIL("read");
    } catch (const Refusal& r) {
        QVERIFY2(r.message.contains(QStringLiteral("'窗口颜色'")) &&
                     r.message.contains(QStringLiteral("window-colour (窗口号颜色)")),
                 qPrintable(r.message));
    }
}

void TestSiteRun::fixtureSheetsOfEveryForm_data() {
    // The same hall as LibreOffice and openpyxl saved it, in each text form
    // and as a workbook; and a sheet with a character GBK lacks, likewise.
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("workbookSheet");
    QTest::addColumn<QString>("same");
    for (const char* name : {"hall.csv", "lo-hall-gb18030.csv", "lo-hall-utf16.txt",
                             "lo-hall-utf8.csv", "lo-hall.xlsx", "py-hall-utf8bom.csv"})
        QTest::newRow(name) << QString::fromLatin1(name) << QString() << QStringLiteral("hall.csv");
    // The hall with the window's captions for column names, as typed there.
    for (const char* name : {"hall-zh.csv", "lo-hall-zh-gb18030.csv", "lo-hall-zh-utf16.txt",
                             "lo-hall-zh.xlsx", "lo-hall-zh.ods", "lo-hall.ods"})
        QTest::newRow(name) << QString::fromLatin1(name) << QString() << QStringLiteral("hall.csv");
    // A workbook whose first sheet is notes: the hall named.
    QTest::newRow("py-hall.xlsx") << QStringLiteral("py-hall.xlsx") << QStringLiteral("hall")
                                  << QStringLiteral("hall.csv");
    for (const char* name :
         {"refused.csv", "lo-refused-gb18030.csv", "lo-refused-utf16.txt", "lo-refused-utf8.csv",
          "lo-refused.xlsx", "py-refused-utf8bom.csv", "lo-refused.ods"})
        QTest::newRow(name) << QString::fromLatin1(name) << QString()
                            << QStringLiteral("refused.csv");
}

void TestSiteRun::fixtureSheetsOfEveryForm() {
    // Read in process, every form gives the rows, refusals and frames of the plain CSV.
    QFETCH(QString, sheet);
    QFETCH(QString, workbookSheet);
    QFETCH(QString, same);
    const QDir fixtures(QStringLiteral(SHEET_FIXTURES));
    const CheckedSheet read = checkSheet(fixtures.filePath(sheet), {}, workbookSheet);
    const CheckedSheet plain = checkSheet(fixtures.filePath(same), {});
    QCOMPARE(read.header, plain.header);
    QCOMPARE(read.rows.size(), plain.rows.size());
    for (qsizetype i = 0; i < plain.rows.size(); ++i) {
        QCOMPARE(read.rows[i].row, plain.rows[i].row);
        QCOMPARE(read.rows[i].cells, plain.rows[i].cells);
        QCOMPARE(read.rows[i].refused.keys(), plain.rows[i].refused.keys());
        QCOMPARE(read.rows[i].screen.has_value(), plain.rows[i].screen.has_value());
        if (plain.rows[i].screen)
            QCOMPARE(framesOf(*read.rows[i].screen), framesOf(*plain.rows[i].screen));
    }
    // The results name the columns as the sheet does, and speak its language.
    const bool chinese = sheet.contains(QLatin1String("-zh"));
    const QList<QStringList> table = resultsTable(headingOf(read.form, read.path), {});
    QCOMPARE(table.last().value(1),
             chinese ? QStringLiteral("原屏地址(001-255)：") : QStringLiteral("address"));
    QCOMPARE(table.last().value(0), chinese ? QStringLiteral("行") : QStringLiteral("row"));
    QCOMPARE(read.form.language(), chinese ? Language::Chinese : Language::English);
    // The hall's rows are all runnable; the other sheet refuses its second row's text.
    if (same == QLatin1String("hall.csv")) {
        QCOMPARE(resultsOf(read, {}).size(), 3);
        QVERIFY(std::all_of(read.rows.cbegin(), read.rows.cend(),
                            [](const CheckedRow& r) { return r.screen.has_value(); }));
    } else {
        QCOMPARE(read.rows.value(1).refused.keys(), QStringList{QStringLiteral("upper-stored")});
    }
}

void TestSiteRun::rowsAnsweredByRow() {
    // Screens at 1 and 2; the sheet's third row names a screen that is not there.
    test::ExampleScreens screens({1, 2});
    const QString path = writeSheet("address,new-address,upper-stored\n1,11,A\n2,12,\n9,19,\n");
    const Sheet sheet = readSheet(path, {});
    QList<int> told;
    SiteRun run(options(screens.port()), [&](const Screen& s, const RowOutcome& o) {
        told << s.row;
        QVERIFY(o.result != RowResult::NotRun);
    });
    const RunResults ran = run.run(path, sheet.screens);
    QCOMPARE(told, (QList<int>{2, 3, 4}));
    QCOMPARE(ran.rows.keys(), (QList<int>{2, 3, 4}));
    QCOMPARE(ran.rows[2].result, RowResult::Confirmed);
    QCOMPARE(ran.rows[2].answeredTry, 1);
    QCOMPARE(ran.rows[2].framesAfter, 1); // the text after the confirmation
    QCOMPARE(ran.rows[3].result, RowResult::Confirmed);
    QCOMPARE(ran.rows[4].result, RowResult::NoReply);
    QCOMPARE(ran.rows[4].tries, 2);
    QCOMPARE(ran.rows[4].answeredTry, 0);
    QVERIFY(!ran.stop.stopped());
    QCOMPARE(screens.addresses(), (QList<int>{11, 12}));
    const ResultCounts counts = countsOf(resultsOf(sheet.screens, ran.rows));
    QCOMPARE(counts.confirmed, 2);
    QCOMPARE(counts.noReply, 1);
    QCOMPARE(counts.sent + counts.notSent, 0);
}

void TestSiteRun::stopBeforeTheRun_data() {
    QTest::addColumn<bool>("byOperator");
    QTest::addColumn<int>("cause");
    QTest::addColumn<QString>("detail");
    QTest::newRow("operator") << true << int(Stop::Cause::Operator) << operatorStop().words;
    QTest::newRow("SIGTERM") << false << int(Stop::Cause::Signal) << Site::tr("interrupted");
}

void TestSiteRun::stopBeforeTheRun() {
    // A stop asked for before the run reaches every line as it opens: no
    // frame leaves, every row is `not sent`, and the run says why.
    QFETCH(bool, byOperator);
    QFETCH(int, cause);
    QFETCH(QString, detail);
    test::ExampleScreens screens({1, 2});
    const QString path = writeSheet("address,new-address\n1,11\n2,12\n");
    const Sheet sheet = readSheet(path, {});
    SiteRun run(options(screens.port()));
    if (byOperator)
        run.stopByOperator();
    else
        run.interrupt(SIGTERM);
    const RunResults ran = run.run(path, sheet.screens);
    QCOMPARE(int(ran.stop.cause), cause);
    QCOMPARE(ran.stop.signal, byOperator ? 0 : SIGTERM);
    QVERIFY(!ran.stop.words.isEmpty());
    for (const int row : {2, 3}) {
        QCOMPARE(ran.rows.value(row).result, RowResult::NotSent);
        QCOMPARE(wordsOf(ran.rows.value(row), Language::English), detail);
    }
    QTest::qWait(100);
    QVERIFY(screens.frames.isEmpty());
}

void TestSiteRun::everyRefusedCellOfARowNamed_data() {
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QStringList>("refused");
    QTest::newRow("an address, no new one")
        << QByteArray("300,,,") << QStringList{QStringLiteral("address")};
    QTest::newRow("new address and speed")
        << QByteArray("1,300,99,")
        << QStringList{QStringLiteral("new-address"), QStringLiteral("speed")};
    QTest::newRow("three cells") << QByteArray("x,12,0,a\x01"
                                               "b")
                                 << QStringList{QStringLiteral("address"), QStringLiteral("speed"),
                                                QStringLiteral("upper-stored")};
    QTest::newRow("none") << QByteArray("1,12,3,abc") << QStringList{};
}

void TestSiteRun::everyRefusedCellOfARowNamed() {
    // One look at a row names each of its refused cells, and no cell that
    // is not at fault; the command line's reading refuses at the first.
    QFETCH(QByteArray, row);
    QFETCH(QStringList, refused);
    const QString path = writeSheet("address,new-address,speed,upper-stored\n" + row + "\n");
    const CheckedSheet sheet = checkSheet(path, {});
    QCOMPARE(sheet.rows.size(), 1);
    QCOMPARE(sheet.rows[0].refused.keys(), refused);
    QCOMPARE(sheet.rows[0].screen.has_value(), refused.isEmpty());
    try {
        (void)readSheet(path, {});
        QVERIFY(refused.isEmpty());
    } catch (const Refusal& r) {
        QVERIFY2(!refused.isEmpty() && r.message.contains(QStringLiteral("row 2, column ")),
                 qPrintable(r.message));
    }
}

void TestSiteRun::everyRowOfACheckedSheetInTheResults() {
    // A refused row is in the results as `not sent` with its refused cell;
    // a row not run yet has no result word.
    const QString path = writeSheet("address,new-address\n1,11\n300,12\n3,13\n");
    const CheckedSheet sheet = checkSheet(path, {});
    QMap<int, RowOutcome> outcomes;
    RowOutcome confirmed;
    confirmed.result = RowResult::Confirmed;
    confirmed.parametersPlanned = true;
    confirmed.parameterStatus = ParameterOutcome::Status::Confirmed;
    confirmed.oldAddress = QStringLiteral("1");
    confirmed.newAddress = QStringLiteral("11");
    confirmed.tries = confirmed.answeredTry = 1;
    confirmed.parametersMs = 80;
    outcomes.insert(2, confirmed);
    const QList<ResultRow> rows = resultsOf(sheet, outcomes);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].outcome.result, RowResult::Confirmed);
    QCOMPARE(rows[1].row, 3);
    QCOMPARE(rows[1].address, QStringLiteral("300"));
    QCOMPARE(rows[1].outcome.result, RowResult::NotSent);
    const QString refusedWords = wordsOf(rows[1].outcome, Language::English);
    QVERIFY2(refusedWords.contains(QStringLiteral("address: ")), qPrintable(refusedWords));
    QCOMPARE(rows[2].outcome.result, RowResult::NotRun);
    // The run's facts a line each, an empty line, then the rows.
    RunHeading heading = headingOf(sheet.form, path);
    heading.runId = 7;
    heading.started = QDateTime(QDate(2026, 12, 18), QTime(9, 30, 5));
    heading.ports = QStringList{QStringLiteral("/dev/ttyUSB0")};
    heading.toolVersion = QStringLiteral("winscreenctl 1.0.0");
    heading.operatorName = QStringLiteral("li");
    const QList<QByteArray> lines = resultsCsv(heading, rows).split('\n');
    QCOMPARE(lines.value(0), QByteArray("\xEF\xBB\xBFrun,7\r"));
    QVERIFY2(lines.value(1).startsWith("date,2026-12-18 09:30:05"), lines.value(1).constData());
    QCOMPARE(lines.value(2), QByteArray("port,/dev/ttyUSB0\r"));
    QCOMPARE(lines.value(3), ("sheet," + QFileInfo(path).absoluteFilePath().toUtf8() + "\r"));
    QCOMPARE(lines.value(4), QByteArray("tool,winscreenctl 1.0.0\r"));
    QCOMPARE(lines.value(5), QByteArray("operator,li\r"));
    QCOMPARE(lines.value(6), QByteArray("\r"));
    QCOMPARE(lines.value(7), QByteArray("row,address,new-address,result,detail\r"));
    QCOMPARE(lines.value(8),
             QByteArray("2,1,11,confirmed,\"address 1 -> 11, answered at try 1, 80 ms\"\r"));
    QVERIFY2(lines.value(9).startsWith("3,300,12,not sent,"), lines.value(9).constData());
    QCOMPARE(lines.value(10), QByteArray("4,3,13,,\r"));
    const ResultCounts counts = countsOf(rows);
    QCOMPARE(counts.confirmed, 1);
    QCOMPARE(counts.notSent, 1);
}

void TestSiteRun::resultsFileByItsName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("begins");
    QTest::newRow("csv") << QStringLiteral("r.csv")
                         << QByteArray("\xEF\xBB\xBF"
                                       "date,");
    QTest::newRow("xlsx") << QStringLiteral("r.xlsx") << QByteArray("PK\x03\x04");
    QTest::newRow("XLSX") << QStringLiteral("R.XLSX") << QByteArray("PK\x03\x04");
}

void TestSiteRun::resultsFileByItsName() {
    QFETCH(QString, name);
    QFETCH(QByteArray, begins);
    const QString path = m_dir.filePath(name);
    RowOutcome confirmed;
    confirmed.result = RowResult::Confirmed;
    const FileWrite written =
        writeResults(path, RunHeading{},
                     {ResultRow{2, QStringLiteral("1"), QStringLiteral("11"), {}, confirmed}});
    QVERIFY2(written.ok, qPrintable(written.reason));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().startsWith(begins));
}

void TestSiteRun::lookupsOfASheetAtOnce() {
    // Names that never resolve (.invalid is reserved), looked up together:
    // the sheet is refused naming the first row's port.
    const QString path =
        writeSheet("port,address\n"
                   "tcp://a.invalid:4001,1\ntcp://b.invalid:4001,2\ntcp://c.invalid:4001,3\n");
    const Sheet sheet = readSheet(path, {});
    try {
        (void)linesOf(path, sheet.screens, {}, false);
        QFAIL("the names were found");
    } catch (const Refusal& r) {
        QVERIFY2(r.message.contains(QStringLiteral("row 2, column port")), qPrintable(r.message));
    }
}

QTEST_GUILESS_MAIN(TestSiteRun)
#include "tst_siterun.moc"
