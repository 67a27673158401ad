// The hall window's table without the window: a checked sheet and its rows'
// outcomes as the view reads them, under Qt's model tester through a run's
// whole course.

#include "app/halltable.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace winscreen;
using site::RowOutcome;
using site::RowResult;

namespace {
// An outcome with its tries: how many, which was answered, the time.
RowOutcome outcome(RowResult result, int tries = 0, int answered = 0, qint64 ms = -1) {
    RowOutcome o;
    o.result = result;
    o.tries = tries;
    o.answeredTry = answered;
    o.parametersMs = ms;
    return o;
}
} // namespace

class TestHallTable : public QObject {
    Q_OBJECT
private slots:
    void init();
    void sheetAsRead();
    void outcomesThroughARun();
    void resultWordsAndColours_data();
    void resultWordsAndColours();

private:
    QVariant at(int sheetRow, int column, int role = Qt::DisplayRole) const {
        return m_table->index(m_table->tableRowOf(sheetRow), column).data(role);
    }
    QTemporaryDir m_dir;
    std::unique_ptr<THallTable> m_table;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestHallTable::init() {
    // Rows 2 and 4 run; row 3 refused at its speed.
    const QString path = m_dir.filePath(QStringLiteral("hall.csv"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.write("address,new-address,speed\n1,11,\n2,12,99\n3,13,\n") > 0);
    f.close();
    m_table = std::make_unique<THallTable>();
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_table.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_table->setSheet(site::checkSheet(path, {}));
}

void TestHallTable::sheetAsRead() {
    QCOMPARE(m_table->rowCount(), 3);
    QCOMPARE(m_table->resultColumn(), 4);
    QCOMPARE(m_table->columnCount(), 8);
    QStringList header;
    for (int c = 0; c < m_table->columnCount(); ++c)
        header << m_table->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(header, (QStringList{QStringLiteral("行"), QStringLiteral("address"),
                                  QStringLiteral("new-address"), QStringLiteral("speed"),
                                  QStringLiteral("结果"), QStringLiteral("应答"),
                                  QStringLiteral("用时"), QStringLiteral("说明")}));
    QCOMPARE(at(3, 0).toString(), QStringLiteral("3"));
    QCOMPARE(at(3, m_table->columnOf(QStringLiteral("speed"))).toString(), QStringLiteral("99"));
    // The refused cell tells its reason and stands out; the row's detail names it.
    QVERIFY(
        !at(3, m_table->columnOf(QStringLiteral("speed")), Qt::ToolTipRole).toString().isEmpty());
    QVERIFY(at(3, m_table->columnOf(QStringLiteral("speed")), Qt::BackgroundRole)
                .value<QColor>()
                .isValid());
    QVERIFY(!at(3, m_table->columnOf(QStringLiteral("address")), Qt::BackgroundRole).isValid());
    const QString detail = at(3, m_table->resultColumn() + THallTable::Detail).toString();
    QVERIFY2(detail.startsWith(QStringLiteral("不能使用（speed：")), qPrintable(detail));
    QCOMPARE(m_table->screens().size(), 2);
    // No sheet: no rows, no columns.
    m_table->setSheet({});
    QCOMPARE(m_table->rowCount(), 0);
    QCOMPARE(m_table->columnCount(), 0);
}

void TestHallTable::outcomesThroughARun() {
    const int result = m_table->resultColumn() + THallTable::Result;
    m_table->setOutcome(2, outcome(RowResult::NoReply));
    m_table->setOutcome(4, outcome(RowResult::Sent));
    // A rerun of both: blank until each row's outcome comes.
    m_table->beginRun({2, 4});
    QCOMPARE(at(2, result).toString(), QString());
    QCOMPARE(at(4, result).toString(), QString());
    m_table->setOutcome(2, outcome(RowResult::Confirmed, 1, 1, 80));
    QCOMPARE(at(2, result).toString(), QStringLiteral("确认"));
    QCOMPARE(at(2, result + THallTable::Answered).toString(), QStringLiteral("第 1 次"));
    QCOMPARE(at(2, result + THallTable::Time).toString(), QStringLiteral("80 毫秒"));
    QCOMPARE(at(4, result).toString(), QString());
    // The run ends without reaching row 4: it shows what it had.
    m_table->endRun();
    QCOMPARE(at(4, result).toString(), QStringLiteral("已发送"));
    QCOMPARE(m_table->outcomes().value(2).result, RowResult::Confirmed);
    QCOMPARE(m_table->outcomes().value(4).result, RowResult::Sent);
    // A new sheet forgets every outcome.
    m_table->setSheet(m_table->sheet());
    QVERIFY(m_table->outcomes().isEmpty());
    QCOMPARE(at(2, result).toString(), QString());
}

void TestHallTable::resultWordsAndColours_data() {
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("confirmed") << int(RowResult::Confirmed) << QStringLiteral("确认")
                               << QColor(0, 255, 0);
    QTest::newRow("no reply") << int(RowResult::NoReply) << QStringLiteral("无应答")
                              << QColor(255, 0, 0);
    QTest::newRow("sent") << int(RowResult::Sent) << QStringLiteral("已发送") << QColor();
    QTest::newRow("not sent") << int(RowResult::NotSent) << QStringLiteral("未发送") << QColor();
}

void TestHallTable::resultWordsAndColours() {
    // The main window's port indicator's green and red, black text on them.
    QFETCH(int, result);
    QFETCH(QString, word);
    QFETCH(QColor, colour);
    const int column = m_table->resultColumn() + THallTable::Result;
    m_table->setOutcome(2, outcome(RowResult(result)));
    QCOMPARE(at(2, column).toString(), word);
    QCOMPARE(at(2, column, Qt::BackgroundRole).value<QColor>(), colour);
    QCOMPARE(at(2, column, Qt::ForegroundRole).value<QColor>(),
             colour.isValid() ? QColor(Qt::black) : QColor());
}

QTEST_GUILESS_MAIN(TestHallTable)
#include "tst_halltable.moc"
