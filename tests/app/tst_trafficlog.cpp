// The traffic log through the real window and a pseudo-terminal: each kind of
// frame out and reply in, decoded; the window "通讯记录"; the simulator's log
// with the same decoders.

#include "app/form1.h"
#include "app/logwindow.h"
#include "sim/line.h"
#include "sim/simulator.h"
#include "support/pty.h"
#include "support/testwindow.h"
#include "support/tmpfs.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace winscreen;
using winscreen::test::PtyPair;
using winscreen::test::SmallDisk;
using winscreen::test::TestWindow;

namespace {

// Adds short access to the log on top of OpenWindow. The inherited constructors also let a test
// pass the settings text, as radioKind1 does to select another kind of radio.
struct Line : winscreen::test::OpenWindow {
    using OpenWindow::OpenWindow;
    // Returns a reference to the form's own list, not a copy, so the QTRY macros see entries that
    // arrive while they wait.
    const std::deque<TrafficEntry>& entries() { return w.form.trafficLog().entries(); }
};

} // namespace

// Outgoing frames are started by clicking real buttons, and replies are written to the far end of
// the pseudo-terminal. Replies need the event loop to arrive, so they are awaited with QTRY.
// Entries for sent frames are there as soon as the click returns.
class TestTrafficLog : public QObject {
    Q_OBJECT
private slots:
    void messageOut();
    void parameterChangeAndSuccess();
    void glyphUpload();
    void radioKind1();
    void repliesIn_data();
    void repliesIn();
    void logWindow();
    void keepsTheLatest();
    void simulatorUsesTheSameDecoders();
    void boundedByBytes();
    void logFileFailureShownOnce();
};

void TestTrafficLog::messageOut() {
    Line l;
    TestWindow::type(l.w.form.Edit20, QStringLiteral("存储信息一"));
    TestWindow::click(l.w.form.Button2);
    // FE is the address 254 and 1B is the length: 5 characters of two GBK bytes plus a zero make
    // 15, and 6 spaces with a zero each make 12, together 27. The last byte is the XOR of
    // everything from the address on, here 9B.
    const QByteArray expected =
        QByteArray::fromHex("A0 90 FE A2 89 1B B4 E6 00 B4 A2 00 D0 C5 00 CF A2 00 D2 BB 00"
                            " 20 00 20 00 20 00 20 00 20 00 20 00 9B");
    QCOMPARE(l.pty.read(expected.size()), expected);
    QCOMPARE(l.entries().size(), size_t(1));
    const TrafficEntry& e = l.entries().back();
    QCOMPARE(e.direction, Direction::Out);
    QCOMPARE(e.kind, TrafficKind::Message);
    // The log must hold exactly the bytes read from the line above, not a rebuilt version of them.
    QCOMPARE(e.bytes, expected);
    QCOMPARE(
        e.decoded,
        QStringLiteral(
            "message upper line, stored to 254: \"存储信息一\", board 2, colours 1/1, check OK"));
    QVERIFY(e.line().contains(QStringLiteral("OUT  A0 90 FE A2 89 1B")));
}

void TestTrafficLog::parameterChangeAndSuccess() {
    Line l;
    TestWindow::click(l.w.form.Button10);
    // Reading the 17 bytes first makes sure the request has gone out before the reply is written,
    // so the entries have a fixed order: request, then reply.
    QCOMPARE(l.pty.read(17).size(), 17);
    l.pty.write(QByteArray::fromHex("A0 32 B0 01 00 00 00 00 02"));
    QTRY_COMPARE(l.entries().size(), size_t(2));
    QCOMPARE(l.entries()[0].kind, TrafficKind::Parameters);
    QVERIFY2(l.entries()[0].decoded.startsWith(
                 QStringLiteral("parameters to 1: new address 2, 128 dots")),
             qPrintable(l.entries()[0].decoded));
    QVERIFY(l.entries()[0].decoded.endsWith(QStringLiteral("sum OK")));
    QCOMPARE(l.entries()[1].direction, Direction::In);
    // The new address is taken from the last byte, 02, which agrees with the new address in the
    // request.
    QCOMPARE(l.entries()[1].decoded,
             QStringLiteral("success: now at 2")); // bytes 3 to 7 say nothing
}

void TestTrafficLog::glyphUpload() {
    Line l;
    QDir(l.w.folder.path()).mkpath(QStringLiteral("WinNoPic"));
    // The name has to match the choices made below: kind 0 is the 16-dot size and 3 is the window
    // number. A 16 x 16 glyph needs 16 * 16 / 8 = 32 values, hence 32 repeats.
    l.w.writeFile(QStringLiteral("WinNoPic/W16-3.Txt"), QByteArray("11,").repeated(32));
    TestWindow::type(l.w.form.Edit14, QStringLiteral("3"));
    l.w.form.ComboBox7->setCurrentIndex(0);
    TestWindow::click(l.w.form.Button4);
    QCOMPARE(l.entries().size(), size_t(2));
    QCOMPARE(l.entries()[0].decoded,
             QStringLiteral("glyph header to 1: window 3 in colour 1, 32 bytes"));
    QCOMPARE(l.entries()[1].decoded, QStringLiteral("glyph block: 32 glyph bytes and one more"));
    // The block on the line is one byte longer than the glyph: 32 + 1 = 33.
    QCOMPARE(l.entries()[1].bytes.size(), 33);
}

void TestTrafficLog::radioKind1() {
    Line l("[SystemSetting]\r\nWirelessType=1\r\n");
    // The list starts at channel 1, so index 8 is channel 9. The last byte of the frame is the sum
    // of those after 55 AA: 06 + 07 + 09 = 16 in hex.
    l.w.form.ComboBox4->setCurrentIndex(8);
    TestWindow::click(l.w.form.Button13);
    QCOMPARE(l.entries().size(), size_t(1));
    QCOMPARE(l.entries()[0].bytes, QByteArray::fromHex("55 AA 06 07 09 00 00 00 00 16"));
    QCOMPARE(l.entries()[0].decoded, QStringLiteral("radio kind 1: channel 9, sum OK"));
}

void TestTrafficLog::repliesIn_data() {
    QTest::addColumn<QByteArray>("delivery");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("garbled") << QByteArray::fromHex("13 37 00 42") << "unknown reply (4 bytes)";
    // One delivery may carry several nine-byte replies. They form one entry, with the count in
    // front and the decoded texts in order. The second byte may be 32 or 61, and both are read as
    // success.
    QTest::newRow("two successes in one delivery")
        << QByteArray::fromHex("A0 32 B0 01 00 00 00 00 05 A0 61 B0 02 00 00 00 00 06")
        << "2 replies: success: now at 5; success: now at 6";
    QTest::newRow("the screens' own form")
        << QByteArray::fromHex("A0 32 B0 00 00 00 00 00 09") << "success: now at 9";
    // Only three bytes are there. The marks 61 B0 are enough to name the reply, and the text tells
    // how much of it arrived.
    QTest::newRow("success marks, cut short")
        << QByteArray::fromHex("00 61 B0") << "success reply cut short (3 of 9 bytes)";
    QTest::newRow("0x68 frame") << QByteArray::fromHex("68 01 05")
                                << "0x68 frame (3 bytes): echoed as 12 bytes after 100 ms";
}

void TestTrafficLog::repliesIn() {
    QFETCH(QByteArray, delivery);
    QFETCH(QString, decoded);
    Line l;
    l.pty.write(delivery);
    // Waiting until the list is not empty also protects the index 0 used below.
    QTRY_VERIFY(!l.entries().empty());
    QCOMPARE(l.entries()[0].direction, Direction::In);
    QCOMPARE(l.entries()[0].decoded, decoded);
}

void TestTrafficLog::logWindow() {
    Line l;
    const QString logFile = l.w.path(QStringLiteral("traffic.log"));
    // The file is set before any traffic, so that both entries reach it.
    QVERIFY(l.w.form.trafficLog().setLogFile(logFile).ok);
    l.w.form.show();
    // The shortcut is sent as a key event to the main window, so that window must be on the screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&l.w.form));
    TestWindow::click(l.w.form.Button2);
    l.pty.write(QByteArray::fromHex("A0 32 B0 01 00 00 00 00 02"));
    QTRY_COMPARE(l.entries().size(), size_t(2));
    const QSize before = l.w.form.size();
    QTest::keyClick(&l.w.form, Qt::Key_L, Qt::ControlModifier);
    TLogWindow* log = l.w.form.logWindow();
    QVERIFY(log && log->isVisible());
    QVERIFY(!log->isModal());
    QCOMPARE(l.w.form.size(), before); // the main window is as it was
    // The log window is opened after both entries were made, so it has to fill itself from the
    // existing log and not just follow new traffic.
    QCOMPARE(log->view()->blockCount(), 2);
    log->directionFilter()->setCurrentIndex(2); // 接收
    QCOMPARE(log->shownLines().size(), 1);
    QVERIFY(log->view()->toPlainText().contains(QStringLiteral("success")));
    const QString csv = l.w.path(QStringLiteral("log.csv"));
    QVERIFY(log->saveTo(csv).ok);
    const QByteArray saved = l.w.readFile(QStringLiteral("log.csv"));
    QVERIFY(saved.startsWith("time,direction,channel,kind,bytes,decoded\r\n"));
    // One line end is the header's and one belongs to a single row: the save follows the filter
    // set above and leaves out the sent frame.
    QCOMPARE(saved.count("\r\n"), 2);
    QVERIFY(saved.contains(",in,component,reply,A0 32 B0 01 00 00 00 00 02,"));
    // The log file has both lines, as the window shows them.
    const QList<QByteArray> lines = l.w.readFile(QStringLiteral("traffic.log")).split('\n');
    // Two lines that each end in a line feed split into three pieces, the last one empty. The
    // filter of the window does not affect this file.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].contains("OUT  A0 90 FE A2"));
    QVERIFY(lines[1].contains("IN   A0 32 B0"));
    // A picture to look at.
    log->grab().save(winscreen::test::outputDir() + QStringLiteral("/logwindow.png"));
    log->close();
}

void TestTrafficLog::keepsTheLatest() {
    TrafficLog log;
    TLogWindow window(log);
    // The number itself is the content, so the survivors can be identified: after 50 entries too
    // many, 0 to 49 are gone and 50 is the oldest.
    for (int i = 0; i < TrafficLog::MaxEntries + 50; ++i)
        log.traffic(Direction::In, Channel::Component, QByteArray::number(i));
    QCOMPARE(log.entries().size(), size_t(TrafficLog::MaxEntries));
    QCOMPARE(log.entries().front().bytes, QByteArray::number(50));
    QVERIFY(window.view()->blockCount() <= TrafficLog::MaxEntries);
}

void TestTrafficLog::simulatorUsesTheSameDecoders() {
    sim::PtyLine line;
    sim::ScreenSimulator sim(&line, sim::ScreenState{}, sim::RadioModule{});
    // The signal is emitted by hand, so no terminal is needed. The check is the XOR from the
    // address on: 01 ^ A2 ^ 89 ^ 02 ^ 42 ^ 00 = 6A, while the frame carries 00.
    emit line.received(QByteArray::fromHex("A0 90 01 A2 89 02 42 00 00")); // check should be 6A
    QVERIFY(!sim.log().isEmpty());
    const QString logged = sim.log().back();
    QVERIFY2(
        logged.contains(QStringLiteral("IN   A0 90 01 A2 89 02 42 00 00  | message upper line, "
                                       "stored to 1: check WRONG (is 00, should be 6a)")),
        qPrintable(logged));
    QVERIFY(logged.contains(QStringLiteral("REJECTED")));
    // A glyph upload comes to the screen in one piece: header and block, named as such.
    QByteArray upload = QByteArray::fromHex("A0 90 01 A0 03 01 20") + QByteArray(33, '\x0F');
    emit line.received(upload);
    QVERIFY2(sim.log().back().contains(QStringLiteral(
                 "| glyph header to 1: window 3 in colour 1, 32 bytes, with the glyph block")),
             qPrintable(sim.log().back()));
}

void TestTrafficLog::boundedByBytes() {
    // Deliveries of 2 KiB: the bytes bound comes before the count bound, and
    // the window shows each long block cut to its first 256 bytes.
    TrafficLog log;
    TLogWindow window(log);
    const QByteArray block(2048, '\x5A');
    for (int i = 0; i < 10000; ++i)
        log.traffic(Direction::In, Channel::Component, block);
    QVERIFY(log.entryBytes() <= TrafficLog::MaxEntryBytes);
    // The blocks are equally long, so the number kept is the limit divided by 2048. The limit
    // therefore counts the bytes of the traffic, not the text made from them.
    QCOMPARE(log.entries().size(), size_t(TrafficLog::MaxEntryBytes / block.size()));
    const TrafficEntry& last = log.entries().back();
    QCOMPARE(last.bytes, block); // every byte kept
    // The full line has 2047 bytes with a space after each and the last one without, 2048 in
    // total.
    QVERIFY(
        last.line().contains(QString(QStringLiteral("5A ")).repeated(2047) + QStringLiteral("5A")));
    const QString shown = last.shownLine();
    QCOMPARE(shown.count(QStringLiteral("5A")), int(TrafficEntry::ShownBytes));
    QVERIFY2(shown.contains(QStringLiteral("5A … (2048 bytes)  | unknown reply (2048 bytes)")),
             qPrintable(shown.right(80)));
    // The view catches up through the event loop, so its text is awaited here, while the log
    // itself could be checked at once.
    QTRY_VERIFY(window.view()->toPlainText().endsWith(shown));
    // A save holds every byte.
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("log.txt"));
    QVERIFY(window.saveTo(saved).ok);
    QFile f(saved);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().endsWith(last.line().toUtf8() + '\n'));
}

void TestTrafficLog::logFileFailureShownOnce() {
    // Declared before the window, so the form and its log file are destroyed first and the disk
    // last.
    SmallDisk disk;
    if (!disk.isMounted()) QSKIP("cannot mount a small tmpfs (needs root)");
    Line l;
    TrafficLog& log = l.w.form.trafficLog();
    // The file has to be opened while there is still room. The disk is filled afterwards, so it is
    // the writing that fails and not the opening.
    QVERIFY(log.setLogFile(disk.filePath(QStringLiteral("traffic.log"))).ok);
    QVERIFY(disk.fill());
    // The spy must be connected before the first write fails, or the single signal would be
    // missed.
    QSignalSpy failed(&log, &TrafficLog::logFileFailed);
    l.w.form.showTrafficLog();
    for (int i = 0; i < 50; ++i)
        log.traffic(Direction::In, Channel::Component, QByteArray(1000, '\x11'));
    QCOMPARE(failed.size(), 1); // said once
    QVERIFY(failed.front().front().toString().contains(QStringLiteral("No space")));
    QVERIFY2(l.w.form.StatusBar1->panelText(0).startsWith(QStringLiteral("记录文件写入失败：")),
             qPrintable(l.w.form.StatusBar1->panelText(0)));
    auto* fault = l.w.form.logWindow()->findChild<QLabel*>(QStringLiteral("LogFileFault"));
    QVERIFY(fault && fault->isVisible());
    QVERIFY(fault->text().contains(disk.filePath(QStringLiteral("traffic.log"))));
    QCOMPARE(log.entries().size(), size_t(50)); // the window's log goes on
    // What reached the file are whole lines.
    QFile f(disk.filePath(QStringLiteral("traffic.log")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray kept = f.readAll();
    // A line that did not fit must not be left half-written, so the content is either empty or
    // ends in a line feed.
    QVERIFY(kept.isEmpty() || kept.endsWith('\n'));
    l.w.form.logWindow()->close();
}

QTEST_MAIN(TestTrafficLog)
#include "tst_trafficlog.moc"
