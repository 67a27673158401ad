// "现场批量设置" through the real window: a sheet read with its refused cells
// marked, runs against simulated screens on a pseudo-terminal (a faulty line,
// a stop, a rerun of the failed rows, a port that goes away), the main
// window's port lent and taken back, and the results saved.

#include "app/form1.h"
#include "app/hallwindow.h"
#include "app/reportdialog.h"
#include "app/widgets.h"
#include "fixtures/hostile/hostilesheets.h"
#include "record/record.h"
#include "sheets/xlsx.h"
#include "support/examplescreens.h"
#include "support/files.h"
#include "support/hall.h"
#include "support/hallfixture.h"
#include "support/pty.h"
#include "support/testwindow.h"
#include "text/gbk.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <fcntl.h>
#include <unistd.h>

using namespace winscreen;
using namespace winscreen::test;

namespace {

// The blocks of a kind written since the log held `from` entries.
int written(const TrafficLog& log, size_t from, TrafficKind kind) {
    int n = 0;
    for (size_t i = from; i < log.entries().size(); ++i)
        n += log.entries()[i].direction == Direction::Out && log.entries()[i].kind == kind;
    return n;
}

} // namespace

class TestHallWindow : public QObject {
    Q_OBJECT
private slots:
    void templateWrittenAndOpened();
    void opensFromKeyAndMenu();
    void refusedCellsMarked();
    void wholeSheetRefused();
    void readsEveryForm_data();
    void readsEveryForm();
    void faultyLineEndsAllConfirmed();
    void screensAnsweringAsInTheField_data();
    void screensAnsweringAsInTheField();
    void stopKeepsResults();
    void stoppedRowIsNoFault();
    void changesOnlyWhereNamed_data();
    void changesOnlyWhereNamed();
    void templateExampleAsksFirst();
    void rerunOfTheFailedRows();
    void lostPortStopsTheRun();
    void refusedRerunKeepsResults();
    void refusedRowsInTheResults();
    void closingDuringARun_data();
    void closingDuringARun();
    void returnNeverClosesUnseen();
    void hostileSheetsShownPlainly_data();
    void hostileSheetsShownPlainly();
    void longListsStayShort();
    void mainPortLentOnlyWhenUsed();
    void portThatWillNotOpen();
    void resultsSaved();
    void refusedCellMendedAndSaved();
    void earlierOutcomesAfterARestart();
    void handoverReportOfTheRuns();
    void keyboardAndScreenReader();
    void spreadsheetEditing();
    void rowsAddedAndDeleted();
    void qtDialogsSpeakTheWindowsLanguage();
    void resultsReadable_data();
    void resultsReadable();
};

void TestHallWindow::opensFromKeyAndMenu() {
    TestWindow w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    QVERIFY(w.form.hallWindow() == nullptr);
    QTest::keyClick(&w.form, Qt::Key_H, Qt::ControlModifier);
    QVERIFY(w.form.hallWindow() != nullptr);
    QTRY_VERIFY(w.form.hallWindow()->isVisible());
    QCOMPARE(w.form.hallWindow()->windowTitle(), QStringLiteral("现场批量设置"));
    QVERIFY(w.form.StatusBar1->toolTip().contains(QStringLiteral("Ctrl+H")));
    // The main window's port field and button are as they were: nothing is lent.
    QVERIFY(!w.form.portLent());
    QVERIFY(w.form.OpenCom->isEnabled());
}

void TestHallWindow::refusedCellsMarked() {
    HallFixture f({});
    // Row 3: two cells refused; row 4: the screen of row 2 again; row 5: a
    // glyph whose file is missing; row 6 is fine.
    QVERIFY(f.open("address,new-address,speed,window,glyph-kind,upper-stored\n"
                   "1,11,,,,甲\n"
                   "300,12,99,,,乙\n"
                   "1,,,,,丙\n"
                   "5,15,,88,1,丁\n"
                   "6,16,,,,戊\n"));
    THallWindow* hall = f.hall;
    QCOMPARE(hall->Table->model()->rowCount(), 5);
    const auto refusedAt = [&](int sheetRow, const QString& column) {
        return f.data(sheetRow, f.column(column), Qt::ToolTipRole).toString();
    };
    QVERIFY2(refusedAt(3, QStringLiteral("address")).contains(QStringLiteral("300")),
             qPrintable(refusedAt(3, QStringLiteral("address"))));
    QVERIFY(!refusedAt(3, QStringLiteral("speed")).isEmpty());
    QVERIFY(refusedAt(3, QStringLiteral("new-address")).isEmpty());
    QVERIFY2(refusedAt(4, QStringLiteral("address")).contains(QStringLiteral("第 2 行")),
             qPrintable(refusedAt(4, QStringLiteral("address"))));
    QVERIFY2(refusedAt(5, QStringLiteral("window")).contains(QStringLiteral("中没有字模文件")),
             qPrintable(refusedAt(5, QStringLiteral("window"))));
    QVERIFY(refusedAt(2, QStringLiteral("address")).isEmpty());
    QVERIFY(refusedAt(6, QStringLiteral("address")).isEmpty());
    // Refused cells stand out; the detail column names each.
    QVERIFY(
        f.data(3, f.column(QStringLiteral("speed")), Qt::BackgroundRole).value<QColor>().isValid());
    const QString detail = f.cell(3, tableOf(hall).resultColumn() + 3);
    QVERIFY2(detail.contains(QStringLiteral("address")) && detail.contains(QStringLiteral("speed")),
             qPrintable(detail));
    QVERIFY2(hall->StatusLabel->text().contains(QStringLiteral("3 行")),
             qPrintable(hall->StatusLabel->text()));
    QCOMPARE(tableOf(hall).screens().size(), 2);
    QCOMPARE(hall->LinesLabel->text(), QStringLiteral("主窗口的通讯口"));
    QVERIFY(hall->RunButton->isEnabled());
    QVERIFY(!hall->AgainButton->isEnabled());
}

void TestHallWindow::wholeSheetRefused() {
    HallFixture f({});
    QVERIFY(f.open("new-address,colour\n1,2\n"));
    QVERIFY2(f.hall->StatusLabel->text().startsWith(QStringLiteral("表格不能使用：")),
             qPrintable(f.hall->StatusLabel->text()));
    QVERIFY2(f.hall->StatusLabel->text().contains(QStringLiteral("colour")),
             qPrintable(f.hall->StatusLabel->text()));
    QCOMPARE(f.hall->Table->model()->rowCount(), 0);
    QVERIFY(!f.hall->RunButton->isEnabled());
}

void TestHallWindow::readsEveryForm_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("refusedRow"); // 0: none
    QTest::newRow("LibreOffice .xlsx") << "lo-hall.xlsx" << 0;
    QTest::newRow("openpyxl .xlsx, its second sheet") << "py-hall.xlsx" << 0;
    QTest::newRow("CSV in GB18030") << "lo-hall-gb18030.csv" << 0;
    QTest::newRow("Unicode text (UTF-16, tabs)") << "lo-hall-utf16.txt" << 0;
    QTest::newRow("refused cell in a workbook") << "lo-refused.xlsx" << 3;
    QTest::newRow("refused cell in GB18030") << "lo-refused-gb18030.csv" << 3;
}

// Every form a spreadsheet saves shows the cells the UTF-8 sheet has.
void TestHallWindow::readsEveryForm() {
    QFETCH(QString, sheet);
    QFETCH(int, refusedRow);
    const QString fixtures = QStringLiteral(SHEET_FIXTURES);
    const QString plain = refusedRow ? QStringLiteral("refused.csv") : QStringLiteral("hall.csv");
    HallFixture f({});
    QVERIFY(f.open(readFile(fixtures + u'/' + plain), plain));
    const site::CheckedSheet expected = tableOf(f.hall).sheet();
    QVERIFY(f.open(readFile(fixtures + u'/' + sheet), sheet));
    if (sheet == QLatin1String("py-hall.xlsx")) {
        // Its first sheet holds notes: refused whole, and the workbook's sheets offered.
        QVERIFY2(f.hall->StatusLabel->text().startsWith(QStringLiteral("表格不能使用：")),
                 qPrintable(f.hall->StatusLabel->text()));
        QComboBox* sheets = f.hall->SheetBox;
        QVERIFY(sheets->isVisible());
        QCOMPARE(sheets->count(), 2);
        QSignalSpy loaded(f.hall, &THallWindow::loaded);
        sheets->setCurrentIndex(1);
        emit sheets->activated(1);
        QVERIFY(loaded.wait(10000));
        QCOMPARE(sheets->currentText(), QStringLiteral("hall"));
    }
    const site::CheckedSheet& read = tableOf(f.hall).sheet();
    QCOMPARE(read.header, expected.header);
    QCOMPARE(read.rows.size(), expected.rows.size());
    for (qsizetype i = 0; i < read.rows.size(); ++i) {
        QCOMPARE(read.rows[i].cells, expected.rows[i].cells);
        QCOMPARE(read.rows[i].refused.keys(), expected.rows[i].refused.keys());
        QCOMPARE(read.rows[i].screen.has_value(), read.rows[i].row != refusedRow);
    }
    if (refusedRow)
        QVERIFY(!f.data(refusedRow, f.column(QStringLiteral("upper-stored")), Qt::ToolTipRole)
                     .toString()
                     .isEmpty());
}

void TestHallWindow::faultyLineEndsAllConfirmed() {
    // Replies cut in pieces with gaps between them. A lost reply is not
    // among the faults: a screen that took the change is at its new address
    // then, where nothing goes unasked (rerunOfTheFailedRows).
    sim::LineFaults faults = faultySiteLine();
    faults.dropPercent = 0;
    SimulatedHall screens(3, faults);
    HallFixture f(screens.line.portPath());
    QVERIFY(f.w.form.ComPort->isStarted());
    QVERIFY(f.open(renumberingSheet(3, 10, true)));
    f.quick(5, 600);
    // While the run goes the main window has lent its port and says so.
    bool lentWhileRunning = false;
    connect(f.hall, &THallWindow::rowDone, this, [&] {
        lentWhileRunning =
            f.w.form.portLent() && !f.w.form.ComPort->isStarted() &&
            !f.w.form.OpenCom->isEnabled() && !f.w.form.ComboBox1->isEnabled() &&
            f.w.form.StatusBar1->panelText(0) == QStringLiteral("通讯口已借给现场批量设置");
    });
    const qsizetype logged = f.w.form.trafficLog().entries().size();
    QVERIFY(f.run(f.hall->RunButton, 60000));
    QVERIFY(lentWhileRunning);
    for (int row = 2; row <= 4; ++row) {
        QCOMPARE(f.result(row), QStringLiteral("确认"));
        QCOMPARE(f.resultColour(row), QColor(0, 255, 0));
        QVERIFY2(f.cell(row, tableOf(f.hall).resultColumn() + 1).startsWith(QStringLiteral("第 ")),
                 qPrintable(f.cell(row, tableOf(f.hall).resultColumn() + 1)));
        QVERIFY(f.cell(row, tableOf(f.hall).resultColumn() + 2).endsWith(QStringLiteral(" 毫秒")));
    }
    QCOMPARE(f.hall->Progress->value(), 3);
    QCOMPARE(f.hall->CountLabel->text(), QStringLiteral("3/3"));
    QVERIFY2(f.hall->StatusLabel->text().startsWith(QStringLiteral("确认 3，")),
             qPrintable(f.hall->StatusLabel->text()));
    // The screens took it all: their new addresses and their texts.
    for (int n = 1; n <= 3; ++n) {
        QCOMPARE(screens.sim.screens()[n - 1].address, n + 10);
        QCOMPARE(fromGbk(screens.sim.screens()[n - 1].stored[0].text).trimmed(),
                 QStringLiteral("窗口%1").arg(n));
    }
    // The traffic log shows the run's frames.
    QVERIFY(written(f.w.form.trafficLog(), size_t(logged), TrafficKind::Parameters) >= 3);
    QCOMPARE(written(f.w.form.trafficLog(), size_t(logged), TrafficKind::Message), 3);
    // The port is taken back, open as it was.
    QVERIFY(!f.w.form.portLent());
    QVERIFY(f.w.form.ComPort->isStarted());
    QCOMPARE(f.w.form.OpenCom->text(), QStringLiteral("关闭通讯口"));
    QVERIFY(f.w.form.OpenCom->isEnabled());
    QCOMPARE(f.w.form.StatusBar1->panelText(0), QStringLiteral("回码："));
}

void TestHallWindow::screensAnsweringAsInTheField_data() {
    QTest::addColumn<int>("mark");
    QTest::newRow("A0 32 B0 00 00 00 00 00 new") << 0x32;
    QTest::newRow("A0 61 B0 00 00 00 00 00 new") << 0x61;
}

void TestHallWindow::screensAnsweringAsInTheField() {
    QFETCH(int, mark);
    ExampleScreens screens({1, 2, 3}, quint8(mark));
    HallFixture f(screens.port());
    QVERIFY(f.open(renumberingSheet(3, 10, false)));
    f.quick(1, 2000);
    QVERIFY(f.run(f.hall->RunButton));
    for (int row = 2; row <= 4; ++row) {
        QCOMPARE(f.result(row), QStringLiteral("确认"));
        QVERIFY2(
            f.cell(row, tableOf(f.hall).resultColumn() + 1).startsWith(QStringLiteral("第 1 ")),
            qPrintable(f.cell(row, tableOf(f.hall).resultColumn() + 1)));
    }
    QVERIFY2(f.hall->StatusLabel->text().startsWith(QStringLiteral("确认 3，")),
             qPrintable(f.hall->StatusLabel->text()));
    QCOMPARE(screens.addresses(), (QList<int>{11, 12, 13}));
    QCOMPARE(screens.frames.size(), 3); // one frame a screen: each answered at once
    QCOMPARE(screens.replies.size(), 3);
}

void TestHallWindow::stopKeepsResults() {
    PtyPair pty; // nothing answers: each row waits its whole time
    HallFixture f(pty.slavePath());
    QVERIFY(f.open("address,new-address\n21,31\n22,32\n23,33\n24,34\n"));
    f.quick(1, 1500);
    QSignalSpy finished(f.hall, &THallWindow::runFinished);
    connect(
        f.hall, &THallWindow::rowDone, f.hall, [&] { TestWindow::click(f.hall->StopButton); },
        Qt::SingleShotConnection);
    TestWindow::click(f.hall->RunButton);
    QVERIFY(finished.wait(20000));
    QCOMPARE(f.result(2), QStringLiteral("无应答"));
    QCOMPARE(f.resultColour(2), QColor(255, 0, 0));
    // The row in flight when the stop came ends as it can; the rest were not sent.
    QCOMPARE(f.result(5), QStringLiteral("未发送"));
    QCOMPARE(f.result(4), QStringLiteral("未发送"));
    const QString status = f.hall->StatusLabel->text();
    QVERIFY2(status.startsWith(QStringLiteral("运行停止：")) &&
                 status.contains(operatorStop().words),
             qPrintable(status));
    QVERIFY(f.hall->AgainButton->isEnabled());
    QVERIFY(f.w.form.ComPort->isStarted());
}

void TestHallWindow::stoppedRowIsNoFault() {
    // 停止 while a row waits for its reply: the row was stopped, not left
    // unanswered by its screen; it is counted apart and run again.
    PtyPair pty; // nothing answers: each row waits its whole time
    HallFixture f(pty.slavePath());
    QVERIFY(f.open("address,new-address\n21,31\n22,32\n23,33\n"));
    f.quick(0, 1500);
    QSignalSpy finished(f.hall, &THallWindow::runFinished);
    connect(
        f.hall, &THallWindow::rowDone, f.hall,
        [&] {
            // The next row's frame is on the line, its wait begun.
            QTimer::singleShot(300, f.hall, [&] { TestWindow::click(f.hall->StopButton); });
        },
        Qt::SingleShotConnection);
    TestWindow::click(f.hall->RunButton);
    QVERIFY(finished.wait(20000));
    QCOMPARE(f.result(2), QStringLiteral("无应答"));
    QCOMPARE(f.result(3), QStringLiteral("已停止"));
    QCOMPARE(f.resultColour(3), QColor(0xC0, 0xC0, 0xC0));
    QCOMPARE(f.result(4), QStringLiteral("未发送"));
    const QString detail = f.cell(3, tableOf(f.hall).resultColumn() + THallTable::Detail);
    QVERIFY2(detail.contains(operatorStop().words), qPrintable(detail));
    const QString status = f.hall->StatusLabel->text();
    QVERIFY2(status.contains(QStringLiteral("无应答 1，未发送 1，已停止 1")), qPrintable(status));
    // The rerun takes the stopped row with the others that did not confirm.
    QVERIFY(f.hall->AgainButton->isEnabled());
    f.quick(0, 300);
    QVERIFY(f.run(f.hall->AgainButton));
    QCOMPARE(f.hall->CountLabel->text(), QStringLiteral("3/3"));
    QCOMPARE(f.result(3), QStringLiteral("无应答"));
}

// No screen at the address typed, another screen at the new one; or a line
// that loses every reply's end. The change goes only where the row names the
// screen, unless the operator asks, and pieces of replies confirm nothing.
void TestHallWindow::changesOnlyWhereNamed_data() {
    QTest::addColumn<QList<int>>("screensAt");
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<int>("cutAfter");
    QTest::addColumn<bool>("retryAtNew");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QList<int>>("framesTo"); // the addresses the parameter frames went to
    QTest::newRow("another screen at the new address")
        << QList<int>{12} << QByteArray("address,new-address,window\n5,12,9\n") << 0 << false
        << QStringLiteral("无应答") << QList<int>{5, 5};
    QTest::newRow("the same, retried at the new address")
        << QList<int>{12} << QByteArray("address,new-address,window\n5,12,9\n") << 0 << true
        << QStringLiteral("新地址有应答") << QList<int>{5, 12};
    QTest::newRow("replies cut after six bytes")
        << QList<int>{5} << QByteArray("address,new-address\n5,176\n") << 6 << true
        << QStringLiteral("无应答") << QList<int>{5, 176};
}

void TestHallWindow::changesOnlyWhereNamed() {
    QFETCH(QList<int>, screensAt);
    QFETCH(QByteArray, sheet);
    QFETCH(int, cutAfter);
    QFETCH(bool, retryAtNew);
    QFETCH(QString, result);
    QFETCH(QList<int>, framesTo);
    ExampleScreens screens(screensAt);
    screens.cutRepliesAfter = cutAfter;
    HallFixture f(screens.port());
    QVERIFY(f.open(sheet));
    f.quick(1, 400);
    QVERIFY(!f.hall->RetryAtNewBox->isChecked()); // off unless asked
    f.hall->RetryAtNewBox->setChecked(retryAtNew);
    QVERIFY(f.run(f.hall->RunButton));
    QCOMPARE(f.result(2), result);
    // Every parameter frame on the line, by the address it went to.
    QList<int> written;
    for (const QByteArray& frame : screens.frames)
        written << quint8(frame[2]);
    QCOMPARE(written, framesTo);
}

void TestHallWindow::templateExampleAsksFirst() {
    // A new template opens with the focus on its rows: a key sends nothing,
    // and 运行 on its untouched example asks before the screen at 1 changes.
    PtyPair pty;
    HallFixture f(pty.slavePath());
    QVERIFY(f.open("address\n1\n"));
    QSignalSpy loaded(f.hall, &THallWindow::loaded);
    f.hall->newTemplate(f.w.path(QStringLiteral("新现场.csv")));
    QVERIFY(loaded.wait(10000));
    QCOMPARE(f.hall->focusWidget(), f.hall->Table);
    QTest::keyClick(f.hall->Table, Qt::Key_Return);
    QTest::keyClick(f.hall, Qt::Key_Return);
    QVERIFY(!f.hall->isRunning());
    f.w.log.answer = false;
    TestWindow::click(f.hall->RunButton);
    QCOMPARE(f.w.log.questions.size(), 1);
    QVERIFY2(f.w.log.questions.front().contains(QStringLiteral("示例行")),
             qPrintable(f.w.log.questions.front()));
    QVERIFY(!f.hall->isRunning());
    QVERIFY(pty.readUntilQuiet(300).isEmpty());
    // The example changed by the operator is a row like any other.
    const int column = f.column(QStringLiteral("new-address"));
    QVERIFY(f.hall->Table->model()->setData(f.hall->Table->model()->index(0, column),
                                            QStringLiteral("3")));
    f.quick(0, 300);
    QVERIFY(f.run(f.hall->RunButton));
    QCOMPARE(f.w.log.questions.size(), 1);
    QCOMPARE(f.result(2), QStringLiteral("无应答"));
}

void TestHallWindow::rerunOfTheFailedRows() {
    SimulatedHall screens(3);
    sim::LineFaults silent;
    silent.dropPercent = 100;
    screens.sim.setFaults(silent);
    HallFixture f(screens.line.portPath());
    // Two screens move (their replies lost at first), the third only takes a text.
    QVERIFY(f.open("address,new-address,upper-stored\n1,11,\n2,12,\n3,,丙\n"));
    f.quick(0, 400);
    QVERIFY(f.run(f.hall->RunButton));
    QCOMPARE(f.result(2), QStringLiteral("无应答"));
    QCOMPARE(f.result(3), QStringLiteral("无应答"));
    QCOMPARE(f.result(4), QStringLiteral("已发送"));
    // They did take the change: only their replies were lost.
    QCOMPARE(screens.sim.screens()[0].address, 11);
    screens.sim.setFaults({});
    // A screen that took the change answers only at its new address, where
    // nothing is sent unasked: the rerun finds no screen at the old one.
    f.quick(1, 400);
    const size_t before = f.w.form.trafficLog().entries().size();
    QVERIFY(f.run(f.hall->AgainButton));
    QCOMPARE(f.result(2), QStringLiteral("无应答"));
    QCOMPARE(f.result(3), QStringLiteral("无应答"));
    QCOMPARE(f.result(4), QStringLiteral("已发送"));
    QCOMPARE(f.hall->CountLabel->text(), QStringLiteral("2/2"));
    QCOMPARE(written(f.w.form.trafficLog(), before, TrafficKind::Message),
             0); // the text row was not sent again
    QCOMPARE(written(f.w.form.trafficLog(), before, TrafficKind::Parameters), 4);
    QCOMPARE(screens.sim.screens()[1].address, 12);
    // Asked to, the rerun tries the new address too: a screen answers there,
    // said as what it is (it may be another screen), never confirmed.
    f.hall->RetryAtNewBox->setChecked(true);
    QVERIFY(f.run(f.hall->AgainButton));
    QCOMPARE(f.result(2), QStringLiteral("新地址有应答"));
    QCOMPARE(f.result(3), QStringLiteral("新地址有应答"));
    QCOMPARE(f.resultColour(2), QColor(0xFF, 0xC0, 0x00));
    QVERIFY2(f.hall->StatusLabel->text().contains(QStringLiteral("新地址有应答 2")),
             qPrintable(f.hall->StatusLabel->text()));
    QVERIFY(f.hall->AgainButton->isEnabled());
}

void TestHallWindow::lostPortStopsTheRun() {
    PtyPair pty;
    const QString port = pty.slavePath();
    // The line's number stays taken after it goes: a test beside this one
    // opening a pseudo-terminal must not get it, or the port would be
    // taken back on that other line.
    const int holding = ::open(QFile::encodeName(port).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(holding >= 0);
    const auto release = qScopeGuard([holding] { ::close(holding); });
    HallFixture f(port);
    QVERIFY(f.open("address,new-address\n21,31\n22,32\n23,33\n"));
    f.quick(0, 1500);
    QSignalSpy finished(f.hall, &THallWindow::runFinished);
    connect(
        f.hall, &THallWindow::rowDone, f.hall, [&] { pty.closeMaster(); },
        Qt::SingleShotConnection);
    TestWindow::click(f.hall->RunButton);
    QVERIFY(finished.wait(20000));
    const QString status = f.hall->StatusLabel->text();
    // The words winscreenctl says when its port goes.
    QVERIFY2(status.contains(SessionWords::tr("port %1 lost: %2").arg(port, QString()).trimmed()),
             qPrintable(status));
    QCOMPARE(f.result(4), QStringLiteral("未发送"));
    // The port cannot be taken back: the main window says why, closed.
    QVERIFY(!f.w.form.portLent());
    QVERIFY(!f.w.form.ComPort->isStarted());
    QCOMPARE(f.w.form.OpenCom->text(), QStringLiteral("打开通讯口"));
    QVERIFY(f.w.form.OpenCom->isEnabled());
    QVERIFY2(f.w.form.StatusBar1->panelText(0) != QStringLiteral("通讯口已借给现场批量设置"),
             qPrintable(f.w.form.StatusBar1->panelText(0)));
}

void TestHallWindow::refusedRerunKeepsResults() {
    PtyPair pty; // nothing answers
    HallFixture f(pty.slavePath());
    QVERIFY(f.open("address,new-address\n21,31\n22,32\n"));
    f.quick(0, 300);
    QVERIFY(f.run(f.hall->RunButton));
    QCOMPARE(f.result(2), QStringLiteral("无应答"));
    const QString detail = f.cell(2, tableOf(f.hall).resultColumn() + 3);
    // The main window's port closed and its name gone: the rerun is refused.
    TestWindow::click(f.w.form.OpenCom);
    f.w.form.ComboBox1->setEditText(QString());
    QVERIFY(f.run(f.hall->AgainButton));
    QVERIFY2(f.hall->StatusLabel->text().startsWith(QStringLiteral("未运行：")),
             qPrintable(f.hall->StatusLabel->text()));
    for (int row = 2; row <= 3; ++row) {
        QCOMPARE(f.result(row), QStringLiteral("无应答"));
        QCOMPARE(f.resultColour(row), QColor(255, 0, 0));
    }
    QCOMPARE(f.cell(2, tableOf(f.hall).resultColumn() + 3), detail);
    QVERIFY(f.hall->AgainButton->isEnabled());
}

void TestHallWindow::refusedRowsInTheResults() {
    ExampleScreens screens({1, 2});
    HallFixture f(screens.port());
    QVERIFY(f.open("address,new-address\n1,11\n5,300\n2,12\n"));
    f.quick(0, 2000);
    QVERIFY(f.run(f.hall->RunButton));
    const QString status = f.hall->StatusLabel->text();
    QVERIFY2(status == QStringLiteral(
                           "确认 2，已发送 0，无应答 0，未发送 0；1 行未运行（不能使用的格）。"),
             qPrintable(status));
    // Both forms of the results hold every row of the sheet, in its order.
    const QString csv = f.w.path(QStringLiteral("results.csv"));
    QVERIFY(f.hall->saveResults(csv).ok);
    // The rows after the run's facts and an empty line.
    const QStringList lines = QString::fromUtf8(readFile(csv))
                                  .section(QStringLiteral("\r\n\r\n"), 1)
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[2].startsWith(QStringLiteral("3,5,300,not sent,")) &&
                 lines[2].contains(QStringLiteral("new-address")),
             qPrintable(lines[2]));
    QVERIFY2(lines[1].startsWith(QStringLiteral("2,1,11,confirmed,")) &&
                 lines[3].startsWith(QStringLiteral("4,2,12,confirmed,")),
             qPrintable(lines.join(u'|')));
    const QString xlsx = f.w.path(QStringLiteral("results.xlsx"));
    QVERIFY(f.hall->saveResults(xlsx).ok);
    const Outcome<XlsxSheet> book = readXlsx(readFile(xlsx));
    QVERIFY2(book, qPrintable(book.reason()));
    // The run's facts, the header, the rows.
    qsizetype header = 0;
    while (header < book->rows.size() && book->rows[header].value(0) != QLatin1String("row"))
        ++header;
    QCOMPARE(book->rows.size(), header + 4);
    QCOMPARE(book->rows[header + 2].value(3), QStringLiteral("not sent"));
}

void TestHallWindow::closingDuringARun_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("stop"); // the answer to the question
    QTest::newRow("关闭, stop") << "button" << true;
    QTest::newRow("Escape, stop") << "escape" << true;
    QTest::newRow("关闭, go on") << "button" << false;
}

void TestHallWindow::closingDuringARun() {
    QFETCH(QString, how);
    QFETCH(bool, stop);
    PtyPair pty; // nothing answers: each row waits its time
    HallFixture f(pty.slavePath());
    QVERIFY(f.open("address,new-address\n21,31\n22,32\n23,33\n24,34\n"));
    f.quick(0, 600);
    QSignalSpy finished(f.hall, &THallWindow::runFinished);
    connect(
        f.hall, &THallWindow::rowDone, f.hall,
        [&] {
            f.w.log.answer = stop;
            if (how == QLatin1String("escape"))
                QTest::keyClick(f.hall, Qt::Key_Escape);
            else
                TestWindow::click(f.hall->findChild<QPushButton*>(QStringLiteral("HallClose")));
        },
        Qt::SingleShotConnection);
    TestWindow::click(f.hall->RunButton);
    QVERIFY(finished.wait(20000));
    QCOMPARE(f.w.log.questions.size(), 1);
    QVERIFY2(f.w.log.questions.front().contains(QStringLiteral("停止运行")),
             qPrintable(f.w.log.questions.front()));
    // The port is the main window's again, whichever the answer.
    QVERIFY(!f.w.form.portLent());
    QVERIFY(f.w.form.ComPort->isStarted());
    QCOMPARE(f.hall->isVisible(), !stop);
    QCOMPARE(f.result(2), QStringLiteral("无应答"));
    QCOMPARE(f.result(5), stop ? QStringLiteral("未发送") : QStringLiteral("无应答"));
    // The bar shows the rows done, of the rows to run.
    QCOMPARE(f.hall->Progress->maximum(), 4);
    QCOMPARE(f.hall->Progress->value(), f.hall->CountLabel->text().section(u'/', 0, 0).toInt());
}

void TestHallWindow::returnNeverClosesUnseen() {
    PtyPair pty;
    HallFixture f(pty.slavePath());
    QVERIFY(f.open("address,new-address\n21,31\n22,32\n"));
    f.quick(0, 500);
    QVERIFY(!f.hall->Table->tabKeyNavigation()); // the table is one Tab stop
    QSignalSpy finished(f.hall, &THallWindow::runFinished);
    // The sheet opens with the focus on its rows: Return there runs nothing.
    QCOMPARE(f.hall->focusWidget(), f.hall->Table);
    QTest::keyClick(f.hall->Table, Qt::Key_Return);
    QVERIFY(!f.hall->isRunning());
    f.hall->RunButton->setFocus();
    QTest::keyClick(f.hall, Qt::Key_Return);
    QCOMPARE(f.hall->focusWidget(), f.hall->StopButton);
    QTest::keyClick(f.hall, Qt::Key_Return); // stops, and closes nothing
    QVERIFY(finished.wait(20000));
    QVERIFY(f.hall->isVisible());
    QVERIFY(f.w.log.questions.isEmpty());
    QCOMPARE(f.hall->focusWidget(), f.hall->AgainButton);
    // A screen reader on the focus hears how the run ended, not only "100 %".
    const QString said = QAccessible::queryAccessibleInterface(f.hall->focusWidget())
                             ->text(QAccessible::Description);
    QVERIFY2(said == f.hall->StatusLabel->text() && said.contains(QStringLiteral("运行停止")),
             qPrintable(said));
}

void TestHallWindow::hostileSheetsShownPlainly_data() {
    using namespace hostile;
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // In the status line, in the window's Chinese whatever the locale (this
    // test's is C); empty: read, with a refused cell.
    QTest::addColumn<QString>("says");
    QTest::newRow("a text nested 60,000 deep")
        << "deep.xlsx" << workbook(inlineTextRow(nested(60000))) << "元素嵌套超过 64 层";
    QTest::newRow("an entity expanded 200,000 times")
        << "laughs.xlsx" << entityExpansion(4000, 200000) << "含有文档类型声明（DTD）";
    QTest::newRow("a stray quote")
        << "stray.csv"
        << QByteArray("address,new-address,upper-stored\n1,11,\"one\n2,12,two\n3,13,three\n")
        << "第 2 行，upper-stored 列：这个单元格以引号开头却没有结束引号";
    QTest::newRow("500,000 rows") << "rows.csv" << manyRows(500000) << "超过 10000 行";
    QTest::newRow("an .xls renamed")
        << "legacy.xlsx" << legacyWorkbook() << "Excel 97-2003 的 .xls 或加密的工作簿";
    QTest::newRow("a cell of 250,000 characters")
        << "long.csv"
        << QByteArray("address,upper-stored\n1,") + QString(250000, QChar(0x0E01)).toUtf8() + "\n"
        << QString();
}

void TestHallWindow::hostileSheetsShownPlainly() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    HallFixture f({});
    QElapsedTimer clock;
    clock.start();
    QVERIFY(f.open(bytes, name));
    qInfo("%s: shown in %lld ms", qPrintable(name), clock.elapsed());
    const QString status = f.hall->StatusLabel->text();
    if (!says.isEmpty()) {
        QVERIFY2(status.startsWith(QStringLiteral("表格不能使用：")) && status.contains(says),
                 qPrintable(status));
        QCOMPARE(f.hall->Table->model()->rowCount(), 0);
        QVERIFY(!f.hall->RunButton->isEnabled());
        return;
    }
    // The long cell is refused, and its column stays narrow: the table is usable.
    const int column = f.column(QStringLiteral("upper-stored"));
    const QString tip = f.hall->Table->model()->index(0, column).data(Qt::ToolTipRole).toString();
    QVERIFY2(tip.contains(QStringLiteral("超过 4096 个字符")), qPrintable(tip));
    QVERIFY2(f.hall->Table->columnWidth(column) <=
                 40 * f.hall->Table->fontMetrics().horizontalAdvance(u'M'),
             qPrintable(QString::number(f.hall->Table->columnWidth(column))));
}

void TestHallWindow::longListsStayShort() {
    HallFixture f({});
    QByteArray sheet = "port,address\n";
    for (int n = 1; n <= 40; ++n)
        sheet +=
            "tcp://127.0.0.1:" + QByteArray::number(4000 + n) + ',' + QByteArray::number(n) + '\n';
    QVERIFY(f.open(sheet));
    const QLabel* lines = f.hall->findChild<QLabel*>(QStringLiteral("HallLines"));
    QVERIFY(lines);
    QVERIFY2(lines->text().contains(QStringLiteral("共 40 个")), qPrintable(lines->text()));
    QCOMPARE(lines->text().count(QStringLiteral("tcp://")), 3);
    QCOMPARE(lines->toolTip().count(QStringLiteral("tcp://")), 40);
    // The table keeps most of the window.
    QVERIFY2(lines->height() < 3 * lines->fontMetrics().height(),
             qPrintable(QString::number(lines->height())));
}

void TestHallWindow::mainPortLentOnlyWhenUsed() {
    PtyPair mainLine;
    ExampleScreens screens({1, 2});
    HallFixture f(mainLine.slavePath());
    QVERIFY(f.open("port,address,new-address\n" + screens.port().toUtf8() + ",1,11\n" +
                   screens.port().toUtf8() + ",2,12\n"));
    f.quick(0, 2000);
    bool lent = false;
    connect(f.hall, &THallWindow::rowDone, this,
            [&] { lent = lent || f.w.form.portLent() || !f.w.form.ComPort->isStarted(); });
    QVERIFY(f.run(f.hall->RunButton));
    QCOMPARE(f.result(2), QStringLiteral("确认"));
    QCOMPARE(f.result(3), QStringLiteral("确认"));
    QVERIFY(!lent);
    QVERIFY(f.w.form.ComPort->isStarted());
}

void TestHallWindow::portThatWillNotOpen() {
    HallFixture f({});
    f.w.form.ComboBox1->setEditText(QStringLiteral("/dev/winscreen-no-such-port"));
    QVERIFY(f.open("address,new-address\n1,2\n"));
    QVERIFY(f.run(f.hall->RunButton));
    const QString status = f.hall->StatusLabel->text();
    QVERIFY2(status.startsWith(QStringLiteral("未运行：port: ")) &&
                 status.contains(QStringLiteral("winscreen-no-such-port")),
             qPrintable(status));
    QCOMPARE(f.result(2), QString());
    QVERIFY(!f.w.form.portLent());
    QVERIFY(f.w.form.OpenCom->isEnabled());
    QVERIFY(f.hall->isVisible());
}

void TestHallWindow::resultsSaved() {
    SimulatedHall screens(2);
    HallFixture f(screens.line.portPath());
    QVERIFY(f.open("address,new-address\n1,5\n2,6\n"));
    QSignalSpy recorded(f.hall, &THallWindow::runRecorded);
    QVERIFY(f.run(f.hall->RunButton));
    QVERIFY(recorded.count() > 0 || recorded.wait(10000));
    const qint64 runId = recorded.first().first().toLongLong();
    QVERIFY(runId > 0);
    // The run is in the record, each row with its tries, whether or not
    // its results are saved.
    {
        record::Record::Opened opened =
            record::Record::open(f.w.path(QStringLiteral("record.sqlite")));
        QVERIFY2(opened.record, qPrintable(opened.fault));
        const auto run = opened.record->run(runId);
        QVERIFY(run && *run);
        QCOMPARE((*run)->source, QStringLiteral("window"));
        QCOMPARE((*run)->ports, QStringList{screens.line.portPath()});
        QVERIFY((*run)->ended.isValid());
        const auto rows = opened.record->rowsOf(runId);
        QVERIFY(rows);
        QCOMPARE(rows->size(), 2);
        for (const record::RowFacts& row : *rows) {
            QCOMPARE(row.result, QStringLiteral("confirmed"));
            QCOMPARE(row.tries.size(), 1);
            QCOMPARE(row.tries[0].answer, QStringLiteral("confirmed"));
        }
        QCOMPARE(rows->value(0).tries.value(0).address, 1);
        QCOMPARE(rows->value(1).targetValue, 6);
    }
    const QString csv = f.w.path(QStringLiteral("site.results.csv"));
    QVERIFY(f.hall->saveResults(csv).ok);
    const QByteArray saved = readFile(csv);
    QVERIFY2(saved.startsWith("\xEF\xBB\xBFrun," + QByteArray::number(runId) + "\r\ndate,"),
             saved.constData());
    QVERIFY(saved.contains("\r\n\r\nrow,address,new-address,result,detail\r\n"));
    QVERIFY2(saved.contains("\r\n2,1,5,confirmed,") && saved.contains("\r\n3,2,6,confirmed,"),
             saved.constData());
    QVERIFY(f.hall->saveResults(f.w.path(QStringLiteral("site.results.xlsx"))).ok);
    QVERIFY(readFile(f.w.path(QStringLiteral("site.results.xlsx"))).startsWith("PK"));
}

void TestHallWindow::refusedCellMendedAndSaved() {
    SimulatedHall screens(2);
    HallFixture f(screens.line.portPath());
    // GB18030 as a Chinese desktop saves a CSV; row 3 names an address no screen can have.
    const QByteArray sheet = toGb18030(QStringLiteral("原屏地址,新屏地址,上行上电信息（存储）\r\n"
                                                      "1,11,业务一\r\n"
                                                      "300,12,业务二\r\n"));
    QVERIFY(f.open(sheet));
    THallWindow* hall = f.hall;
    QCOMPARE(hall->Table->model()->rowCount(), 2);
    const int address = f.column(QStringLiteral("address"));
    const QModelIndex cell = hall->Table->model()->index(tableOf(hall).tableRowOf(3), address);
    QVERIFY(!f.data(3, address, Qt::ToolTipRole).toString().isEmpty());
    QVERIFY(!hall->SaveSheetButton->isEnabled());

    // The operator types over the refused cell: F2, the new address, Return.
    hall->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(hall));
    QVERIFY(hall->Table->model()->flags(cell) & Qt::ItemIsEditable);
    hall->Table->setFocus();
    hall->Table->setCurrentIndex(cell);
    QTest::keyClick(hall->Table, Qt::Key_F2);
    auto* editor = hall->Table->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(editor->text(), QStringLiteral("300"));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("2"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Checked at once: the row is no longer refused, its detail is gone.
    QTRY_COMPARE(f.cell(3, address), QStringLiteral("2"));
    QVERIFY(f.data(3, address, Qt::ToolTipRole).toString().contains(QStringLiteral("未保存")));
    QVERIFY(f.cell(3, tableOf(hall).resultColumn() + THallTable::Detail).isEmpty());
    QCOMPARE(tableOf(hall).screens().size(), 2);
    QVERIFY2(hall->StatusLabel->text().contains(QStringLiteral("第 3 行已修改，可以运行")),
             qPrintable(hall->StatusLabel->text()));
    QVERIFY(hall->SaveSheetButton->isEnabled());

    // A cell that makes a row repeat another's screen is refused as it is typed.
    QVERIFY(hall->Table->model()->setData(cell, QStringLiteral("1")));
    QVERIFY2(f.data(3, address, Qt::ToolTipRole).toString().contains(QStringLiteral("第 2 行")),
             qPrintable(f.data(3, address, Qt::ToolTipRole).toString()));
    QCOMPARE(tableOf(hall).screens().size(), 1);
    QVERIFY(hall->Table->model()->setData(cell, QStringLiteral("2")));

    // Another sheet is not opened over unsaved changes unless the operator says so.
    f.w.log.answer = false;
    hall->openSheet(f.w.path(QStringLiteral("other.csv")));
    QCOMPARE(f.w.log.questions.size(), 1);
    QCOMPARE(f.cell(3, address), QStringLiteral("2"));
    // Nor does 退出程序 end the program over them: it asks, and stays.
    QVERIFY(f.w.form.ComPort->isStarted());
    TestWindow::click(f.w.form.Button3);
    QCOMPARE(f.w.log.questions.size(), 2);
    QVERIFY2(f.w.log.questions.last().contains(QStringLiteral("未保存")),
             qPrintable(f.w.log.questions.last()));
    QVERIFY(f.w.form.ComPort->isStarted());
    // Nor does closing the hall window.
    QVERIFY(hall->isVisible());
    hall->close();
    QCOMPARE(f.w.log.questions.size(), 3);
    QVERIFY(hall->isVisible());

    // Saved: the file is the sheet it was, with that one cell changed, in GB18030.
    QSignalSpy saved(hall, &THallWindow::sheetSaved);
    TestWindow::click(hall->SaveSheetButton);
    QVERIFY(saved.wait(10000));
    QCOMPARE(saved.first().first().toBool(), true);
    QVERIFY2(hall->StatusLabel->text().startsWith(QStringLiteral("表格已保存")),
             qPrintable(hall->StatusLabel->text()));
    QCOMPARE(readFile(f.w.path(QStringLiteral("site.csv"))),
             toGb18030(QStringLiteral("原屏地址,新屏地址,上行上电信息（存储）\r\n"
                                      "1,11,业务一\r\n"
                                      "2,12,业务二\r\n")));
    QCOMPARE(readFile(f.w.path(QStringLiteral("site.bak.csv"))), sheet);
    QVERIFY2(hall->StatusLabel->text().contains(QStringLiteral("原来的文件留作 ") +
                                                f.w.path(QStringLiteral("site.bak.csv"))),
             qPrintable(hall->StatusLabel->text()));
    QVERIFY(!hall->SaveSheetButton->isEnabled());
    QVERIFY(f.data(3, address, Qt::ToolTipRole).toString().isEmpty());

    // Both rows run; after the run, a row that ran keeps its cells.
    f.quick(1, 500);
    QVERIFY(f.run(hall->RunButton));
    QCOMPARE(f.result(2), QStringLiteral("确认"));
    QCOMPARE(f.result(3), QStringLiteral("确认"));
    QCOMPARE(screens.sim.screens()[1].address, 12);
    QVERIFY(!(hall->Table->model()->flags(cell) & Qt::ItemIsEditable));
}

void TestHallWindow::templateWrittenAndOpened() {
    // "新建表格模板…": a sheet of every column headed as the window captions
    // it, its example row runnable, opened beside; a file there is never replaced.
    HallFixture f({});
    QVERIFY(f.open("address\n1\n"));
    const QString path = f.w.path(QStringLiteral("模板.xlsx"));
    QSignalSpy loaded(f.hall, &THallWindow::loaded);
    f.hall->newTemplate(path);
    QVERIFY(loaded.wait(10000));
    const THallTable& table = tableOf(f.hall);
    QCOMPARE(table.rowCount(), 1);
    QVERIFY(table.sheet().rows[0].screen);
    QCOMPARE(table.headerData(2, Qt::Horizontal).toString(), QStringLiteral("原屏地址(001-255)："));
    QVERIFY(f.hall->RunButton->isEnabled());
    const QByteArray written = f.w.readFile(QStringLiteral("模板.xlsx"));
    f.hall->newTemplate(path);
    QVERIFY2(f.hall->StatusLabel->text().startsWith(QStringLiteral("表格模板未能写出：")),
             qPrintable(f.hall->StatusLabel->text()));
    QCOMPARE(f.w.readFile(QStringLiteral("模板.xlsx")), written);
}

void TestHallWindow::earlierOutcomesAfterARestart() {
    // A run in one program; the next program (another main window, the same
    // record) opens the sheet and shows each row's last outcome, and
    // 重新运行失败的行 sends only the row that got no reply.
    ExampleScreens screens({1, 2});
    QTemporaryDir site;
    const QString sheet = site.filePath(QStringLiteral("hall.csv"));
    QVERIFY(writeFile(sheet, "address,new-address\n1,11\n2,12\n9,19\n"));
    const QString record = site.filePath(QStringLiteral("record.sqlite"));
    const auto openIn = [&](HallFixture& f) {
        THallWindow::useRecord(record);
        f.w.form.showHallWindow();
        f.hall = f.w.form.hallWindow();
        QSignalSpy loaded(f.hall, &THallWindow::loaded);
        f.hall->openSheet(sheet);
        return loaded.wait(10000);
    };
    {
        HallFixture first(screens.port());
        QVERIFY(openIn(first));
        first.quick(0, 300);
        QSignalSpy recorded(first.hall, &THallWindow::runRecorded);
        QVERIFY(first.run(first.hall->RunButton));
        QVERIFY(recorded.count() > 0 || recorded.wait(10000));
    } // the first program ends
    QCOMPARE(screens.addresses(), (QList<int>{11, 12}));
    const qsizetype framesBefore = screens.frames.size();

    HallFixture second(screens.port());
    THallWindow::useRecord(record);
    second.w.form.showHallWindow();
    second.hall = second.w.form.hallWindow();
    QSignalSpy shown(second.hall, &THallWindow::earlierShown);
    QSignalSpy loaded(second.hall, &THallWindow::loaded);
    second.hall->openSheet(sheet);
    QVERIFY(loaded.wait(10000));
    QVERIFY(shown.count() > 0 || shown.wait(10000));
    QCOMPARE(shown.first().first().toInt(), 3);
    QCOMPARE(second.result(2), QStringLiteral("确认"));
    QCOMPARE(second.result(3), QStringLiteral("确认"));
    QCOMPARE(second.result(4), QStringLiteral("无应答"));
    QVERIFY2(second.hall->StatusLabel->text().contains(QStringLiteral("上次结果")),
             qPrintable(second.hall->StatusLabel->text()));
    QVERIFY(second.hall->AgainButton->isEnabled());
    second.quick(0, 300);
    QVERIFY(second.run(second.hall->AgainButton));
    QCOMPARE(screens.frames.size(), framesBefore + 1); // row 4 alone
    QCOMPARE(quint8(screens.frames.last()[2]), quint8(9));
    QCOMPARE(second.result(2), QStringLiteral("确认")); // the rows not run keep theirs
}

void TestHallWindow::handoverReportOfTheRuns() {
    // One screen answers, the other is not there: the report of the run just
    // made comes up first, previewed as it prints, and is saved as a PDF that
    // poppler reads back; a second run while it is open is offered and shown.
    ExampleScreens screens({1});
    HallFixture f(screens.port());
    QVERIFY(f.open("原屏地址,新屏地址,上行上电信息（存储）\n1,11,业务一\n9,19,外币柜\n",
                   QStringLiteral("营业厅.csv")));
    f.quick(0, 300);
    QVERIFY(f.hall->ReportButton->isEnabled()); // the record may hold earlier runs
    QSignalSpy recorded(f.hall, &THallWindow::runRecorded);
    QVERIFY(f.run(f.hall->RunButton));
    QVERIFY(recorded.count() > 0 || recorded.wait(10000));
    const qint64 first = f.hall->lastRunId();
    QVERIFY(first > 0);

    TestWindow::click(f.hall->ReportButton);
    TReportDialog* dialog = f.hall->openReport(); // the one the button opened
    QVERIFY(dialog && dialog->isVisible());
    QSignalSpy shown(dialog, &TReportDialog::reportShown);
    QVERIFY(dialog->shownRun() == first || shown.wait(10000));
    QCOMPARE(dialog->shownRun(), first);
    QCOMPARE(dialog->previewPages(), 2);
    QVERIFY(dialog->PdfButton->isEnabled());
    const QString pdf = f.w.path(QStringLiteral("营业厅.report.pdf"));
    QVERIFY(dialog->saveAs(pdf).ok);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    const QString read = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* words : {"交接报告：营业厅", "上行存储：业务一", "上行存储：外币柜",
                              "检查地址 9 的屏是否通电", "第 2 页，共 2 页"})
        QVERIFY2(read.contains(QString::fromUtf8(words)), words);

    // In English, as asked; the customer named.
    dialog->CustomerEdit->setText(QStringLiteral("某银行"));
    emit dialog->CustomerEdit->editingFinished();
    dialog->LanguageBox->setCurrentIndex(2); // as the operator picks it
    emit dialog->LanguageBox->activated(2);
    QVERIFY(dialog->shownReport());
    QCOMPARE(dialog->shownReport()->title, QStringLiteral("Handover report: 营业厅"));
    QVERIFY(dialog->shownReport()->facts.contains(
        qMakePair(QStringLiteral("Customer"), QStringLiteral("某银行"))));

    // A second run while the report window is open: offered first, and shown.
    shown.clear();
    QVERIFY(f.run(f.hall->AgainButton));
    QVERIFY(shown.wait(10000));
    const qint64 second = f.hall->lastRunId();
    QVERIFY(second > first);
    QCOMPARE(dialog->shownRun(), second);
    QCOMPARE(dialog->runIds().mid(0, 2), (QList<qint64>{second, first}));
    QCOMPARE(dialog->shownReport()->rows.size(), 1); // the rerun's one row
    dialog->chooseRun(first);
    QVERIFY(shown.wait(10000));
    QCOMPARE(dialog->shownRun(), first);
    QCOMPARE(dialog->shownReport()->rows.size(), 2);
}

void TestHallWindow::keyboardAndScreenReader() {
    // Two refused cells (an address out of range, a new address out of
    // range): found and heard without the pointer.
    HallFixture f{QString()};
    QVERIFY(f.open("原屏地址(001-255)：,新屏地址(001-254)：,窗口号点阵：,上行上电信息（存储）\n"
                   "1,11,,业务一\n300,12,,业务二\n3,13,,业务三\n4,400,,业务四\n"));
    THallWindow* hall = f.hall;
    const THallTable& table = tableOf(hall);
    const int address = f.column(QStringLiteral("address"));
    const int newAddress = f.column(QStringLiteral("new-address"));

    // Open: the window active, the rows focused at the first refused cell
    // (the current cell is where the focus shows); 结果 next to the row's number.
    QTRY_VERIFY(hall->isActiveWindow());
    QTRY_VERIFY(hall->Table->hasFocus());
    QCOMPARE(hall->Table->currentIndex(), table.index(table.tableRowOf(3), address));
    QCOMPARE(hall->Table->horizontalHeader()->visualIndex(table.resultColumn()), 1);
    QVERIFY2(hall->StatusLabel->text().contains(QStringLiteral("F8")),
             qPrintable(hall->StatusLabel->text()));
    // One language on the window, whatever the locale (this test's is C).
    QVERIFY2(hall->SheetFileLabel->text().contains(QStringLiteral("单元格以逗号分隔")),
             qPrintable(hall->SheetFileLabel->text()));

    // A refused cell is read with its column's name (one colon) and its reason.
    const QModelIndex refused = table.index(table.tableRowOf(3), address);
    QCOMPARE(refused.data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("原屏地址(001-255)：300"));
    const QString reason = refused.data(Qt::AccessibleDescriptionRole).toString();
    // In the window's Chinese, whatever the locale (this test's is C).
    QCOMPARE(reason, QStringLiteral("不能使用：应为 1 到 254，而不是 300"));
    QVERIFY(table.index(table.tableRowOf(2), address).data(Qt::AccessibleDescriptionRole).isNull());
    QCOMPARE(table.index(table.tableRowOf(2), 0).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("第 2 行"));
    QVERIFY2(hall->DetailLabel->text().startsWith(QStringLiteral("第 3 行")),
             qPrintable(hall->DetailLabel->text()));
    // The row's detail names the column as the sheet heads it, its colon once.
    const QString detail = f.cell(3, table.resultColumn() + THallTable::Detail);
    QVERIFY2(detail.contains(QStringLiteral("原屏地址(001-255)：")) &&
                 !detail.contains(QStringLiteral("：：")),
             qPrintable(detail));

    // F8 goes from refused cell to refused cell, round to the first.
    QTest::keyClick(hall->Table, Qt::Key_F8);
    QCOMPARE(hall->Table->currentIndex(), table.index(table.tableRowOf(5), newAddress));
    QVERIFY(hall->StatusLabel->text().startsWith(QStringLiteral("第 5 行 不能使用")));
    QTest::keyClick(hall->Table, Qt::Key_F8);
    QCOMPARE(hall->Table->currentIndex(), refused);

    // Ctrl+F: an address or a window number; Return finds its row; Escape
    // goes back to the rows and leaves the window open.
    QTest::keyClick(hall->Table, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(hall->FindEdit->hasFocus());
    QTest::keyClicks(hall->FindEdit, QStringLiteral("13"));
    QTest::keyClick(hall->FindEdit, Qt::Key_Return);
    QCOMPARE(hall->Table->currentIndex().row(), table.tableRowOf(4));
    QVERIFY2(hall->StatusLabel->text().contains(QStringLiteral("第 4 行")),
             qPrintable(hall->StatusLabel->text()));
    QTest::keyClick(hall->FindEdit, Qt::Key_Escape);
    QVERIFY(hall->isVisible());
    QVERIFY(hall->Table->hasFocus());

    // A selected refused cell keeps its colour; the selection is its frame.
    hall->Table->setCurrentIndex(refused);
    hall->Table->selectRow(refused.row());
    QVERIFY(hall->Table->selectionModel()->isSelected(refused));
    const QRect rect = hall->Table->visualRect(refused);
    const QImage picture = hall->Table->viewport()->grab().toImage();
    const QColor inside = picture.pixelColor(rect.right() - 6, rect.center().y());
    QCOMPARE(inside, QColor(255, 200, 200));

    // A list column is edited from the window's items, its editor named.
    const QModelIndex kind =
        table.index(table.tableRowOf(2), f.column(QStringLiteral("glyph-kind")));
    hall->Table->setCurrentIndex(kind);
    hall->Table->edit(kind);
    auto* box = hall->Table->viewport()->findChild<QComboBox*>();
    QVERIFY(box);
    QCOMPARE(box->count(), 4);
    QCOMPARE(box->itemText(2), QStringLiteral("2=32点阵(圆)"));
    QCOMPARE(box->accessibleName(), QStringLiteral("窗口号点阵（第 2 行）"));

    // Escape drops the edit, and only the edit: the window stays.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!hall->Table->viewport()->findChild<QComboBox*>());
    QVERIFY(hall->isVisible());

    // 保存表格 by its key: the focus stays off 关闭 while it saves.
    QVERIFY(hall->Table->model()->setData(refused, QStringLiteral("2")));
    QVERIFY(hall->SaveSheetButton->isEnabled());
    hall->SaveSheetButton->setFocus();
    QSignalSpy saved(hall, &THallWindow::sheetSaved);
    QTest::keyClick(hall->SaveSheetButton, Qt::Key_Return);
    QVERIFY(saved.count() > 0 || saved.wait(10000));
    QVERIFY(saved.first().first().toBool());
    QVERIFY(!hall->CloseButton->hasFocus());
    QVERIFY(hall->isVisible());
}

void TestHallWindow::spreadsheetEditing() {
    HallFixture f{QString()};
    QVERIFY(
        f.open("原屏地址,新屏地址,上行上电信息（存储）\n1,11,业务一\n2,12,业务二\n3,13,业务三\n"));
    THallWindow* hall = f.hall;
    const THallTable& table = tableOf(hall);
    const int newAddress = f.column(QStringLiteral("new-address"));
    const int upper = f.column(QStringLiteral("upper-stored"));
    const auto at = [&](int sheetRow, int column) {
        return table.index(table.tableRowOf(sheetRow), column);
    };

    // Ctrl+C: a range as a spreadsheet puts it on the clipboard.
    hall->Table->setFocus();
    hall->Table->setCurrentIndex(at(2, newAddress));
    hall->Table->selectionModel()->select(QItemSelection(at(2, newAddress), at(3, upper)),
                                          QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(hall->Table, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("11\t业务一\n12\t业务二\n"));

    // Ctrl+V: a spreadsheet's range (a quoted cell with a comma in it) from
    // the current cell on, each cell checked; a cell past the sheet's own
    // columns is not taken, and said.
    QGuiApplication::clipboard()->setText(QStringLiteral("21\t业务甲\r\n22\t\"业务,乙\"\r\n"));
    hall->Table->setCurrentIndex(at(3, newAddress));
    QTest::keyClick(hall->Table, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.cell(3, newAddress), QStringLiteral("21"));
    QCOMPARE(f.cell(3, upper), QStringLiteral("业务甲"));
    QCOMPARE(f.cell(4, newAddress), QStringLiteral("22"));
    QCOMPARE(f.cell(4, upper), QStringLiteral("业务,乙"));
    QVERIFY2(hall->StatusLabel->text().startsWith(QStringLiteral("已粘贴 4 格")),
             qPrintable(hall->StatusLabel->text()));
    QGuiApplication::clipboard()->setText(QStringLiteral("甲\t乙\n"));
    hall->Table->setCurrentIndex(at(2, upper));
    QTest::keyClick(hall->Table, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.cell(2, upper), QStringLiteral("甲"));
    QVERIFY2(hall->StatusLabel->text().contains(QStringLiteral("1 格没有粘贴")),
             qPrintable(hall->StatusLabel->text()));

    // Ctrl+Z undoes a paste whole, then the one before; Ctrl+Y does them again.
    QTest::keyClick(hall, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.cell(2, upper), QStringLiteral("业务一"));
    QCOMPARE(f.cell(3, newAddress), QStringLiteral("21"));
    QTest::keyClick(hall, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.cell(3, newAddress), QStringLiteral("12"));
    QCOMPARE(f.cell(4, upper), QStringLiteral("业务三"));
    QVERIFY(!tableOf(hall).sheet().changed()); // back as read: nothing to save
    QTest::keyClick(hall, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(f.cell(4, upper), QStringLiteral("业务,乙"));
    QVERIFY(hall->SaveSheetButton->isEnabled());

    // An edit typed in a cell is a step of its own; a text refused by the
    // sheet's rules is taken as typed and marked, as typing does.
    QVERIFY(hall->Table->model()->setData(at(2, newAddress), QStringLiteral("300")));
    QVERIFY(!at(2, newAddress).data(Qt::AccessibleDescriptionRole).isNull());
    QTest::keyClick(hall, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.cell(2, newAddress), QStringLiteral("11"));
    QVERIFY(at(2, newAddress).data(Qt::AccessibleDescriptionRole).isNull());
}

void TestHallWindow::rowsAddedAndDeleted() {
    // Rows deleted (Ctrl+-) and added (Ctrl++) as in a spreadsheet, undone
    // and done again; the added row typed into, run on the line with the
    // others, and the sheet saved: its file without the deleted row, with
    // the new one, each result kept with its row.
    ExampleScreens screens({1, 3, 4});
    HallFixture f(screens.port());
    QVERIFY(f.open("原屏地址,新屏地址\n1,11\n2,12\n3,13\n"));
    THallWindow* hall = f.hall;
    const THallTable& table = tableOf(hall);
    const int address = f.column(QStringLiteral("address"));
    const int newAddress = f.column(QStringLiteral("new-address"));
    hall->Table->setFocus();

    hall->Table->setCurrentIndex(table.index(table.tableRowOf(3), newAddress));
    QTest::keyClick(hall->Table, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(table.tableRowOf(3), -1);
    QVERIFY2(hall->StatusLabel->text().startsWith(QStringLiteral("已删除第 3 行")),
             qPrintable(hall->StatusLabel->text()));
    QVERIFY(hall->SaveSheetButton->isEnabled());
    QTest::keyClick(hall, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(table.rowCount(), 3);
    QCOMPARE(f.cell(3, newAddress), QStringLiteral("12"));
    QVERIFY(!hall->SaveSheetButton->isEnabled()); // as read: nothing to save
    QTest::keyClick(hall, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(table.tableRowOf(3), -1);

    // A row after the last, numbered as the file will number it, its first
    // cell current and refused until filled; typed into as any cell.
    QTest::keyClick(hall->Table, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(table.rowCount(), 3);
    QCOMPARE(f.cell(5, 0), QStringLiteral("5"));
    QCOMPARE(f.data(5, 0, Qt::AccessibleDescriptionRole).toString(),
             QStringLiteral("新增的行，未保存"));
    QCOMPARE(hall->Table->currentIndex(), table.index(table.tableRowOf(5), address));
    QVERIFY(f.cell(5, table.resultColumn() + THallTable::Detail)
                .startsWith(QStringLiteral("不能使用")));
    QTest::keyClicks(hall->Table, QStringLiteral("4"));
    auto* editor = hall->Table->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("4"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(f.cell(5, address), QStringLiteral("4")); // committed on the next turn
    QVERIFY(hall->Table->model()->setData(table.index(table.tableRowOf(5), newAddress),
                                          QStringLiteral("14")));
    // Another added and left empty: no row of the file.
    hall->AddRowButton->click();
    QCOMPARE(table.rowCount(), 4);

    f.quick(1, 2000);
    QVERIFY(f.run(hall->RunButton));
    QCOMPARE(screens.addresses(), (QList<int>{11, 13, 14}));
    QCOMPARE(f.result(5), QStringLiteral("确认"));

    QSignalSpy saved(hall, &THallWindow::sheetSaved);
    hall->SaveSheetButton->click();
    QVERIFY(saved.count() > 0 || saved.wait(10000));
    QVERIFY2(saved.first().first().toBool(), qPrintable(hall->StatusLabel->text()));
    QCOMPARE(readFile(f.w.path(QStringLiteral("site.csv"))),
             QByteArray("原屏地址,新屏地址\n1,11\n3,13\n4,14\n"));
    // The rows under the deleted one moved up, each with its result.
    QCOMPARE(table.rowCount(), 3);
    QCOMPARE(f.cell(3, address), QStringLiteral("3"));
    QCOMPARE(f.result(3), QStringLiteral("确认"));
    QCOMPARE(f.cell(4, address), QStringLiteral("4"));
    QCOMPARE(f.result(4), QStringLiteral("确认"));
    QCOMPARE(table.tableRowOf(5), -1);
    QVERIFY(!table.sheet().changed());
}

namespace {

double luminance(QColor c) {
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(QColor a, QColor b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Of the pixels of a cell's text (those that differ from its background, the
// colour most of the cell has), the share at 4.5:1 or better against it.
double readableShare(const QImage& picture, QRect cell, int* glyphPixels) {
    QHash<QRgb, int> counts;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            ++counts[picture.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    int glyph = 0, readable = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const double c = contrast(QColor(picture.pixel(x, y)), QColor(background));
            if (c < 1.5) continue;
            ++glyph;
            readable += c >= 4.5;
        }
    *glyphPixels = glyph;
    return glyph ? double(readable) / glyph : 0;
}

} // namespace

void TestHallWindow::resultsReadable_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestHallWindow::resultsReadable() {
    // The results' words on their colours, as drawn at 1x in the desktop's
    // light and dark palettes: most of each word's pixels at 4.5:1 or better.
    QFETCH(bool, dark);
    ExampleScreens screens({1});
    HallFixture f(screens.port());
    QVERIFY(f.open("address,new-address\n1,11\n2,12\n"));
    THallWindow* hall = f.hall;
    if (dark) {
        QPalette palette = hall->palette();
        palette.setColor(QPalette::Base, QColor(0x23, 0x26, 0x29));
        palette.setColor(QPalette::Window, QColor(0x31, 0x36, 0x3b));
        palette.setColor(QPalette::Text, QColor(0xef, 0xf0, 0xf1));
        palette.setColor(QPalette::WindowText, QColor(0xef, 0xf0, 0xf1));
        hall->setPalette(palette);
    }
    f.quick(0, 300);
    QVERIFY(f.run(hall->RunButton));
    QCOMPARE(f.result(2), QStringLiteral("确认"));
    QCOMPARE(f.result(3), QStringLiteral("无应答"));
    hall->Table->clearSelection();
    hall->Table->setCurrentIndex({});
    const THallTable& table = tableOf(hall);
    const QImage picture = hall->Table->viewport()->grab().toImage();
    for (const int row : {2, 3}) {
        QRect cell =
            hall->Table->visualRect(table.index(table.tableRowOf(row), table.resultColumn()))
                .adjusted(1, 1, -1, -1);
        // Its word, right of the colour's bar.
        cell.setLeft(cell.left() + std::max(4, hall->Table->fontMetrics().height() / 3) + 2);
        int glyph = 0;
        const double share = readableShare(picture, cell, &glyph);
        // Black on the indicator's full red left 42 % of them so (the
        // strokes' anti-aliased edges blur into it); on the tint, two thirds.
        QVERIFY2(glyph > 20 && share >= 0.6,
                 qPrintable(QStringLiteral("row %1: %2 pixels, %3 % at 4.5:1")
                                .arg(row)
                                .arg(glyph)
                                .arg(share * 100, 0, 'f', 0)));
        // The bar at its left is the result's own colour.
        QCOMPARE(picture.pixelColor(cell.left() - 4, cell.center().y()), f.resultColour(row));
    }
}

void TestHallWindow::qtDialogsSpeakTheWindowsLanguage() {
    // In a program that speaks English (the tests run under C.UTF-8), the
    // hall window's file dialog says Qt's own words in Chinese, as its
    // title; once it is closed the program's words are English again.
    HallFixture f{QString()};
    QVERIFY(f.open("address,new-address\n1,11\n"));
    QStringList seen;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll.stop();
        seen << dialog->windowTitle();
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            if (auto* label = dialog->findChild<QLabel*>(QLatin1String(name)))
                seen << label->text();
        if (auto* model = dialog->findChild<QFileSystemModel*>())
            seen << model->headerData(0, Qt::Horizontal).toString();
        seen << QCoreApplication::translate("QAbstractFileIconProvider", "Folder",
                                            "All other platforms");
        dialog->reject();
    });
    poll.start(50);
    f.hall->OpenSheetButton->click();
    QCOMPARE(seen, (QStringList{QStringLiteral("打开现场表格"), QStringLiteral("查找范围："),
                                QStringLiteral("文件名称(&N)："), QStringLiteral("文件类型："),
                                QStringLiteral("名称"), QStringLiteral("文件夹")}));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

QTEST_MAIN(TestHallWindow)
#include "tst_hallwindow.moc"
