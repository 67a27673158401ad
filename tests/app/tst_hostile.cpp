// The window against hostile files and streams: special files in the places
// of Setup.ini, Kivolux.exe, the glyph files and test1.bin, a full disk under
// a save, a stream of 0x68 frames, and a screen length of two thousand million.

#include "app/form1.h"
#include "app/widgets.h"
#include "link/trafficlog.h"
#include "protocol/reply.h"
#include "support/oddfiles.h"
#include "support/procstatus.h"
#include "support/pty.h"
#include "support/testwindow.h"
#include "support/tmpfs.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTest>

#include <atomic>
#include <chrono>
#include <sys/stat.h>
#include <thread>

using namespace winscreen;
using winscreen::test::make;
using winscreen::test::PtyPair;
using winscreen::test::SmallDisk;
using winscreen::test::TestWindow;
using winscreen::test::Thing;

namespace {

// The process's peak resident memory, in KiB.
qint64 peakKiB() {
    return winscreen::test::procStatusKiB("VmHWM");
}

QByteArray glyphText(int values) {
    QByteArray text;
    for (int i = 0; i < values; ++i)
        text += "0x11,";
    return text;
}

} // namespace

class TestHostile : public QObject {
    Q_OBJECT
private slots:
    void startUpWithSpecialFiles_data();
    void startUpWithSpecialFiles();
    void saveOnFullDisk();
    void glyphFileSpecial_data();
    void glyphFileSpecial();
    void copyOfGlyphReplacesLink();
    void copyOfGlyphRefusesFifo();
    void echoStream();
    void hugeScreenLength();
};

void TestHostile::startUpWithSpecialFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("thing");
    QTest::newRow("Setup.ini FIFO") << "Setup.ini" << int(Thing::Fifo);
    QTest::newRow("Setup.ini link to a FIFO") << "Setup.ini" << int(Thing::LinkToFifo);
    QTest::newRow("Setup.ini link to /dev/zero") << "Setup.ini" << int(Thing::LinkToZero);
    QTest::newRow("Setup.ini 30 GB sparse") << "Setup.ini" << int(Thing::Sparse);
    QTest::newRow("Kivolux.exe FIFO") << "Kivolux.exe" << int(Thing::Fifo);
    QTest::newRow("Kivolux.exe link to /dev/zero") << "Kivolux.exe" << int(Thing::LinkToZero);
}

void TestHostile::startUpWithSpecialFiles() {
    QFETCH(QString, file);
    QFETCH(int, thing);
    QTemporaryDir folder;
    make(Thing(thing), folder.filePath(file));
    // Before, this hung in open() or aborted in bad_alloc; now it is a start
    // without the file: defaults and V1.0.0.0.
    TForm1 form(Places{folder.path(), folder.path()});
    QCOMPARE(form.Edit11->text(), QStringLiteral("1"));
    QCOMPARE(form.ComboBox8->currentText(), QStringLiteral("128"));
    QCOMPARE(form.Edit20->text(), QStringLiteral("业务一(上行)"));
    QCOMPARE(form.StatusBar1->panelText(1), QStringLiteral("版本号：V1.0.0.0"));
}

void TestHostile::saveOnFullDisk() {
    SmallDisk disk;
    if (!disk.isMounted()) QSKIP("cannot mount a small tmpfs (needs root)");
    const QByteArray before = "[DefaultValue]\r\nOldLedAddr=9\r\n; keep this\r\n";
    {
        QFile f(disk.filePath(QStringLiteral("Setup.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    PtyPair pty;
    winscreen::test::DialogLog log;
    TForm1 form(Places{disk.path(), disk.path()});
    form.setDialogs(std::make_unique<winscreen::test::RecordingDialogs>(log));
    form.ComboBox1->setEditText(pty.slavePath());
    TestWindow::click(form.OpenCom);
    QVERIFY(disk.fill());
    TestWindow::click(form.Button10);
    QCOMPARE(log.errors, QStringList{QStringLiteral("Unable to write to ") +
                                     disk.filePath(QStringLiteral("Setup.ini")) + u'.'});
    QVERIFY(log.questions.isEmpty()); // the command stopped
    QVERIFY(pty.readUntilQuiet(200).isEmpty());
    QFile f(disk.filePath(QStringLiteral("Setup.ini")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TestHostile::glyphFileSpecial_data() {
    QTest::addColumn<int>("thing");
    QTest::newRow("FIFO") << int(Thing::Fifo);
    QTest::newRow("link to /dev/zero") << int(Thing::LinkToZero);
    QTest::newRow("link to /dev/null") << int(Thing::LinkToNull);
    QTest::newRow("1 GB file") << int(Thing::Sparse);
}

void TestHostile::glyphFileSpecial() {
    QFETCH(int, thing);
    PtyPair pty;
    TestWindow w;
    w.openPort(pty.slavePath());
    QVERIFY(QDir(w.folder.path()).mkdir(QStringLiteral("WinNoPic")));
    // Lower case: found by the lookup that ignores case.
    make(Thing(thing), w.path(QStringLiteral("WinNoPic/w32-7y.txt")), 1LL << 30);
    TestWindow::type(w.form.Edit14, QStringLiteral("7"));
    w.form.ComboBox7->setCurrentIndex(2);
    TestWindow::click(w.form.Button4);
    QCOMPARE(w.log.errors.size(), 1);
    QVERIFY2(w.log.errors[0].startsWith(QStringLiteral("Cannot read ")),
             qPrintable(w.log.errors[0]));
    QVERIFY(pty.readUntilQuiet(200).isEmpty()); // nothing sent
    QVERIFY(!w.exists(QStringLiteral("test1.bin")));
}

void TestHostile::copyOfGlyphReplacesLink() {
    PtyPair pty;
    TestWindow w;
    w.openPort(pty.slavePath());
    QVERIFY(QDir(w.folder.path()).mkdir(QStringLiteral("WinNoPic")));
    w.writeFile(QStringLiteral("WinNoPic/W16-3.Txt"), glyphText(32));
    w.writeFile(QStringLiteral("precious"), "keep me");
    QVERIFY(QFile::link(w.path(QStringLiteral("precious")), w.path(QStringLiteral("test1.bin"))));
    TestWindow::type(w.form.Edit14, QStringLiteral("3"));
    w.form.ComboBox7->setCurrentIndex(0);
    TestWindow::click(w.form.Button4);
    QVERIFY(w.nothingShown());
    QCOMPARE(pty.readUntilQuiet().size(), 7 + 33);
    QCOMPARE(w.readFile(QStringLiteral("precious")), QByteArray("keep me"));
    QVERIFY(!QFileInfo(w.path(QStringLiteral("test1.bin"))).isSymLink());
    QCOMPARE(w.readFile(QStringLiteral("test1.bin")).left(32), QByteArray(32, 0x11));
    QCOMPARE(w.readFile(QStringLiteral("test1.bin")).size(), 128);
}

void TestHostile::copyOfGlyphRefusesFifo() {
    PtyPair pty;
    TestWindow w;
    w.openPort(pty.slavePath());
    QVERIFY(QDir(w.folder.path()).mkdir(QStringLiteral("WinNoPic")));
    w.writeFile(QStringLiteral("WinNoPic/W16-3.Txt"), glyphText(32));
    make(Thing::Fifo, w.path(QStringLiteral("test1.bin")));
    TestWindow::type(w.form.Edit14, QStringLiteral("3"));
    w.form.ComboBox7->setCurrentIndex(0);
    TestWindow::click(w.form.Button4); // used to hang here for ever
    QCOMPARE(w.log.errors.size(), 1);
    QVERIFY2(w.log.errors[0].startsWith(QStringLiteral("Cannot write ")),
             qPrintable(w.log.errors[0]));
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(w.path(QStringLiteral("test1.bin"))).constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
}

void TestHostile::echoStream() {
    // A frame beginning 0x68 every 80 ms, faster than the 100 ms echo delay
    // (and far enough apart that a busy machine never joins two frames into
    // one delivery, as 50 ms of quiet would; bench_send measures 55 ms):
    // every echo still goes out, in order, at least 100 ms after its frame,
    // and a test send clicked in the middle goes out while the stream lasts.
    PtyPair pty;
    TestWindow w;
    w.openPort(pty.slavePath());
    w.form.Edit20->setText(QStringLiteral("Z"));
    constexpr int Count = 30;
    constexpr int Gap = 80; // ms between frames
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> sentAt(Count);
    std::atomic<bool> done{false};
    QByteArray heard;
    std::vector<std::pair<qsizetype, Clock::time_point>> heardAt; // bytes so far, when
    std::thread screen([&] {
        for (int n = 0; n < Count; ++n) {
            sentAt[n] = Clock::now();
            pty.write(QByteArray::fromHex("68 01") +
                      char(n)); // echoed as n + 7 bytes: 68 01 n 00 ...
            const auto next = sentAt[n] + std::chrono::milliseconds(Gap);
            while (Clock::now() < next) {
                if (pty.waitReadable(5)) {
                    heard += pty.readUntilQuiet(0);
                    heardAt.emplace_back(heard.size(), Clock::now());
                }
            }
        }
        const auto end = Clock::now() + std::chrono::milliseconds(800);
        while (Clock::now() < end)
            if (pty.waitReadable(20)) {
                heard += pty.readUntilQuiet(0);
                heardAt.emplace_back(heard.size(), Clock::now());
            }
        done = true;
    });
    QTest::qWait(Count * Gap / 2);
    TestWindow::click(w.form.Button2); // the frame of "Z": A0 90 FE A2 ...
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    screen.join();
    const qsizetype click = heard.indexOf(QByteArray::fromHex("A0 90 FE A2"));
    QVERIFY(click >= 0);
    QByteArray echoes = heard;
    echoes.remove(click, 7 + 32); // the frame of "Z" on a 128-dot line
    // Each delivery the window took is answered by its own bytes, as the
    // receive buffer holds them. A machine far busier than any laptop (CI
    // runs two test suites and a fuzzer at once) may still join two frames
    // into one delivery, answered as one: most frames must come alone.
    QByteArray expected;
    ReceiveBuffer rx;
    QSet<int> alone; // the frames that were a delivery of their own
    for (const TrafficEntry& e : w.form.trafficLog().entries()) {
        if (e.direction != Direction::In) continue;
        if (e.bytes.size() == 3 && e.bytes.startsWith(QByteArray::fromHex("68 01")))
            alone << quint8(e.bytes[2]);
        if (rx.take(e.bytes).dropped) continue;
        if (const std::optional<QByteArray> echo = rx.echo()) expected += *echo;
    }
    QVERIFY2(alone.size() > Count / 2, qPrintable(QString::number(alone.size())));
    for (const int n : alone) // a frame alone: itself and zeros to n + 7 bytes
        QVERIFY(expected.contains(QByteArray::fromHex("68 01") + char(n) + QByteArray(n + 4, 0)));
    QCOMPARE(echoes.toHex(' '), expected.toHex(' '));
    // The click's frame went out before the stream's last echo.
    QVERIFY(click < heard.size() - (Count - 1 + 7));
    // No echo before its time.
    for (const int n : alone) {
        const qsizetype end = heard.indexOf(QByteArray::fromHex("68 01") + char(n)) + n + 7;
        const auto it =
            std::find_if(heardAt.begin(), heardAt.end(), [&](auto& h) { return h.first >= end; });
        QVERIFY(it != heardAt.end());
        QVERIFY(it->second - sentAt[n] >= std::chrono::milliseconds(100));
    }
}

void TestHostile::hugeScreenLength() {
    PtyPair pty;
    TestWindow w;
    w.openPort(pty.slavePath());
    w.form.ComboBox8->setEditText(QStringLiteral("2147483647"));
    const qint64 peakBefore = peakKiB();
    TestWindow::click(w.form.Button2);
    const qint64 peakAfter = peakKiB();
    QCOMPARE(w.log.messages.size(), 1);
    QVERIFY(w.log.messages[0].startsWith(QStringLiteral("信息太长")));
    QVERIFY(pty.readUntilQuiet(200).isEmpty());
    // Refused before half a gigabyte of blanks was built.
    QVERIFY2(peakAfter - peakBefore < 64 * 1024,
             qPrintable(QString::number(peakAfter - peakBefore)));
}

QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
