// The simulated screen: its frame splitting, and the tool's real window
// talking to it over a pseudo-terminal, in this process and as its own program.

#include "app/form1.h"
#include "app/widgets.h"
#include "ctl/glyphgen.h"
#include "protocol/glyphlayout.h"
#include "protocol/messageframe.h"
#include "protocol/parameterframe.h"
#include "protocol/reply.h"
#include "serial/commworker.h"
#include "serial/portlist.h"
#include "sim/line.h"
#include "sim/render.h"
#include "sim/simulator.h"
#include "sim/simwindow.h"
#include "support/lateness.h"
#include "support/testwindow.h"
#include "text/gbk.h"

#include <QDir>
#include <QElapsedTimer>

#include <QThread>
#include <QTimer>

#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace winscreen;
using namespace winscreen::sim;
using winscreen::test::outputDir;
using winscreen::test::TestWindow;

Q_DECLARE_METATYPE(winscreen::sim::LineFrame::Kind)

namespace {

// A simulated screen in this process and the tool's window with its port open on it.
struct Setup {
    PtyLine line;
    ScreenSimulator sim{&line, ScreenState{}, RadioModule{}};
    TestWindow w;
    Setup() { w.openPort(line.portPath()); }
    const ScreenState& screen() const { return sim.screen(); }
    bool logged(const QString& text) const {
        for (const QString& l : sim.log())
            if (l.contains(text)) return true;
        return false;
    }
};

QString lineText(const LineText& t) {
    return fromGbk(t.text);
}

} // namespace

class TestSim : public QObject {
    Q_OBJECT
private slots:
    void hallOfTenScrolls();
    void frameSplitting_data();
    void frameSplitting();
    void colourDataReadsBack();
    void fourTestSends();
    void parameterChangeAnnounced();
    void glyphUpload();
    void generatedGlyphUpload();
    void wrongCheckRejected();
    void toolListsTheSimulatorsPort();
    void headlessProgram();
    void otherReplyMark();
    void exclusiveModeOfAKilledTool();
    void longGarbageOnePass();
    void logAndOutputBounded();
    void pacedReplyIsOneDelivery();
    void busyMainThreadOpensNoGap();
    void faultyLine();
    void faultsFollowTheSeed();
};

void TestSim::frameSplitting_data() {
    QTest::addColumn<QList<QByteArray>>("pieces"); // as they arrive
    QTest::addColumn<QList<LineFrame::Kind>>("kinds");
    QTest::addColumn<QByteArray>("left");
    using K = LineFrame::Kind;
    const QByteArray message = QByteArray::fromHex("A0 90 01 A2 89 02 41 00 69");
    const QByteArray params =
        QByteArray::fromHex("A0 90 01 B1 00 0A 02 10 00 01 00 00 09 01 00 10 19");
    const QByteArray glyph = QByteArray::fromHex("A0 90 01 A0 0C 01 20") + QByteArray(33, 0x11);
    QTest::newRow("one message") << QList<QByteArray>{message} << QList<K>{K::Message}
                                 << QByteArray();
    QTest::newRow("message in three pieces")
        << QList<QByteArray>{message.left(2), message.mid(2, 3), message.mid(5)}
        << QList<K>{K::Message} << QByteArray();
    QTest::newRow("parameters then glyph in two writes")
        << QList<QByteArray>{params + glyph.left(7), glyph.mid(7)}
        << QList<K>{K::Parameters, K::Glyph} << QByteArray();
    QTest::newRow("noise before a frame")
        << QList<QByteArray>{QByteArray::fromHex("00 FF A0 11") + message}
        << QList<K>{K::Noise, K::Message} << QByteArray();
    QTest::newRow("incomplete frame waits")
        << QList<QByteArray>{message.left(7)} << QList<K>{} << message.left(7);
    QTest::newRow("radio commands")
        << QList<QByteArray>{QByteArray::fromHex("25 5E 43 54 53 0D 0A 58 44 3A 35 0D 0A"),
                             QByteArray::fromHex(
                                 "55 AA 06 07 09 00 00 00 00 16 6C 02 08 30 01 A7 16")}
        << QList<K>{K::RadioText, K::RadioText, K::RadioKind1, K::RadioKind2} << QByteArray();
}

void TestSim::frameSplitting() {
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QList<LineFrame::Kind>, kinds);
    QFETCH(QByteArray, left);
    FrameReader reader;
    QList<LineFrame::Kind> got;
    QByteArray whole;
    for (const QByteArray& piece : pieces)
        for (const LineFrame& f : reader.feed(piece)) {
            got << f.kind;
            whole += f.bytes;
        }
    QCOMPARE(got, kinds);
    QCOMPARE(whole + reader.pending(), pieces.join());
    QCOMPARE(reader.pending(), left);
}

void TestSim::colourDataReadsBack() {
    const QByteArray text = toGbk(QStringLiteral("请A001号  "));
    QByteArray back;
    QList<quint8> colours;
    splitColourData(colourData(text, 1, 2), &back, &colours);
    QCOMPARE(back, text);
    QCOMPARE(colours, (QList<quint8>{1, 1, 2, 2, 2, 2, 1, 1, 2, 2}));
    // A stray high byte at the end keeps no colour of its own.
    splitColourData(colourData(QByteArray::fromHex("41 B4"), 5, 6), &back, &colours);
    QCOMPARE(back, QByteArray::fromHex("41 B4"));
    QCOMPARE(colours, (QList<quint8>{6, 0}));
}

void TestSim::fourTestSends() {
    Setup s;
    TForm1& f = s.w.form;
    TestWindow::type(f.Edit21, QStringLiteral("1")); // the simulated screen's address
    f.Edit20->setText(QStringLiteral("存储信息一"));
    TestWindow::click(f.Button2);
    QTRY_VERIFY(s.screen().stored[0].set);
    QCOMPARE(lineText(s.screen().shown(0)), QStringLiteral("存储信息一      "));
    QCOMPARE(s.screen().shown(0).colours, QList<quint8>(16, 0)); // red
    const QString picture = outputDir() + QStringLiteral("/sim-example1.png");
    QVERIFY(renderScreen(s.screen()).save(picture));
    qInfo("simulated screen: %s", qPrintable(picture));
    // The five characters are lit in red in the first 80 dots; the 48 after them stay dark.
    const QImage dots = renderDots(s.screen());
    int lit = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 128; ++x)
            if (QColor(dots.pixel(x, y)) != Qt::black) {
                QVERIFY2(x < 80, qPrintable(QStringLiteral("dot at %1").arg(x)));
                QCOMPARE(QColor(dots.pixel(x, y)), QColor(255, 0, 0));
                ++lit;
            }
    QVERIFY(lit > 100);

    f.Edit2->setText(QStringLiteral("宣传"));
    TestWindow::click(f.Button7);
    QTRY_VERIFY(s.screen().showsTemporary[0]);
    QCOMPARE(lineText(s.screen().shown(0)).trimmed(), QStringLiteral("宣传"));
    QCOMPARE(lineText(s.screen().stored[0]).trimmed(), QStringLiteral("存储信息一"));

    TestWindow::click(f.RadioButton4); // full colour, blue characters
    f.ComboBox2->setCurrentIndex(3);
    f.Edit1->setText(QStringLiteral("ABC"));
    TestWindow::click(f.Button6);
    QTRY_VERIFY(s.screen().stored[1].set);
    QCOMPARE(lineText(s.screen().shown(1)).trimmed(), QStringLiteral("ABC"));
    QCOMPARE(s.screen().shown(1).colours.first(), quint8(3));
    QCOMPARE(s.screen().shown(1).boardType, 3);

    f.Edit22->setText(QStringLiteral("请@X号"));
    TestWindow::click(f.RadioButton2);
    TestWindow::click(f.Button1);
    QTRY_VERIFY(s.screen().showsTemporary[1]);
    QCOMPARE(lineText(s.screen().shown(1)), QStringLiteral("    请A001号    "));
    QVERIFY(s.logged(QStringLiteral("lower line, temporary")));
}

void TestSim::parameterChangeAnnounced() {
    Setup s;
    TForm1& f = s.w.form;
    TestWindow::type(f.Edit12, QStringLiteral("7"));
    TestWindow::type(f.Edit14, QStringLiteral("12"));
    TestWindow::typeCombo(f.ComboBox8, QStringLiteral("160"));
    f.ComboBox3->setCurrentIndex(1);
    TestWindow::click(f.Button10);
    QTRY_COMPARE(s.w.log.messages, QStringList{QStringLiteral("修改成功(7)！")});
    QCOMPARE(s.screen().address, 7);
    QCOMPARE(s.screen().windowNumber, 12);
    QCOMPARE(s.screen().windowColour, 2);
    QCOMPARE(s.screen().lengthDots, 160);
    QCOMPARE(f.StatusBar1->panelText(0), QStringLiteral("回码：A0 32 B0 00 00 00 00 00 07 "));
    // The test sends follow the new address, and the screen takes them.
    f.Edit20->setText(QStringLiteral("OK"));
    TestWindow::click(f.Button2);
    QTRY_COMPARE(lineText(s.screen().shown(0)).trimmed(), QStringLiteral("OK"));
}

void TestSim::glyphUpload() {
    Setup s;
    TForm1& f = s.w.form;
    QDir(s.w.folder.path()).mkpath(QStringLiteral("WinNoPic"));
    QByteArray file;
    for (int i = 0; i < 32; ++i)
        file += i % 2 ? "0xF0," : "0x0F,";
    s.w.writeFile(QStringLiteral("WinNoPic/W16-3.Txt"), file);
    TestWindow::type(f.Edit14, QStringLiteral("3"));
    f.ComboBox7->setCurrentIndex(0);
    TestWindow::click(f.Button4);
    QTRY_COMPARE(s.screen().glyph.size(), 32);
    QCOMPARE(s.screen().windowNumber, 3);
    QCOMPARE(s.screen().glyph.left(2), QByteArray::fromHex("0F F0"));
    // A text after it starts behind the glyph's two cells.
    TestWindow::type(f.Edit21, QStringLiteral("1"));
    f.Edit20->setText(QStringLiteral("A"));
    TestWindow::click(f.Button2);
    QTRY_VERIFY(s.screen().stored[0].set);
    const QImage dots = renderDots(s.screen());
    QCOMPARE(QColor(dots.pixel(4, 0)), QColor(255, 0, 0)); // the glyph's 0F: dots 4-7 of row 0
    QCOMPARE(QColor(dots.pixel(0, 0)), QColor(Qt::black));
}

void TestSim::generatedGlyphUpload() {
    // The generator's W32-12Y.Txt, through the real window, on the simulated screen.
    const Outcome<ctl::GlyphMaker> maker = ctl::GlyphMaker::load(ctl::DefaultFontFolder);
    QVERIFY2(maker, qPrintable(maker.reason()));
    const GlyphBitmap drawn = maker->draw(2, 12);
    Setup s;
    TForm1& f = s.w.form;
    QDir(s.w.folder.path()).mkpath(QStringLiteral("WinNoPic"));
    s.w.writeFile(QStringLiteral("WinNoPic/") + ctl::glyphFileName(2, 12),
                  ctl::glyphFileText(packGlyph(drawn, GlyphLayout::RowsMsb)));
    TestWindow::type(f.Edit14, QStringLiteral("12"));
    f.ComboBox7->setCurrentIndex(2); // 32 dots, round
    TestWindow::click(f.Button4);
    QVERIFY(s.w.nothingShown());
    QTRY_COMPARE(s.screen().glyph.size(), 128);
    QCOMPARE(s.screen().windowNumber, 12);
    QCOMPARE(unpackGlyph(s.screen().glyph, 32, s.screen().glyphLayout), drawn);
    // And it is what the screen shows at the head of its lines.
    const QImage dots = renderDots(s.screen());
    const QColor glyphColour = QColor(dots.pixel(0, 0)); // unlit background here
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            QCOMPARE(QColor(dots.pixel(x, y)) != glyphColour, drawn.dot(x, y));
}

void TestSim::wrongCheckRejected() {
    Setup s;
    TForm1& f = s.w.form;
    TestWindow::type(f.Edit21, QStringLiteral("1"));
    f.Edit20->setText(QStringLiteral("first"));
    TestWindow::click(f.Button2);
    QTRY_VERIFY(s.screen().stored[0].set);
    const QImage before = renderDots(s.screen());
    QByteArray bad = QByteArray::fromHex("A0 90 01 A2 89 02 42 00 00"); // check should be 0x6A
    f.ComPort->writeCommData(bad);
    QTRY_VERIFY(s.logged(QStringLiteral("REJECTED")));
    QCOMPARE(lineText(s.screen().shown(0)).trimmed(), QStringLiteral("first"));
    QCOMPARE(renderDots(s.screen()), before);
}

void TestSim::toolListsTheSimulatorsPort() {
    PtyLine line;
    const QString folder = simulatorPortFolder();
    QDir().mkpath(folder);
    const QString link =
        QDir(folder).filePath(QStringLiteral("sim-%1").arg(QCoreApplication::applicationPid()));
    QFile::remove(link);
    QVERIFY(QFile::link(line.portPath(), link));
    TestWindow w;
    QStringList items;
    for (int i = 0; i < w.form.ComboBox1->count(); ++i)
        items << w.form.ComboBox1->itemText(i);
    QFile::remove(link);
    QVERIFY2(items.contains(line.portPath()), qPrintable(items.join(u' ')));
    // A link left over by a simulator that has ended is not offered.
    PtyLine other;
    const QString stale = QDir(folder).filePath(QStringLiteral("sim-999999999"));
    QFile::remove(stale);
    QVERIFY(QFile::link(other.portPath(), stale));
    TestWindow later;
    QFile::remove(stale);
    for (int i = 0; i < later.form.ComboBox1->count(); ++i)
        QVERIFY(later.form.ComboBox1->itemText(i) != other.portPath());
}

void TestSim::headlessProgram() {
    const QString picture = outputDir() + QStringLiteral("/sim-headless.png");
    const QString log = outputDir() + QStringLiteral("/sim-headless.log");
    QFile::remove(picture);
    QFile::remove(log);
    QProcess sim;
    sim.start(QStringLiteral(WINSCREEN_SIM_PATH),
              {QStringLiteral("--headless"), QStringLiteral("--address"), QStringLiteral("254"),
               QStringLiteral("--radio-kind"), QStringLiteral("2"), QStringLiteral("--masks"),
               QStringLiteral("0x5A,165,0xFF"), QStringLiteral("--snapshot"), picture,
               QStringLiteral("--log"), log});
    QVERIFY(sim.waitForStarted());
    QVERIFY(sim.waitForReadyRead(5000));
    const QString first = QString::fromLocal8Bit(sim.readLine());
    const qsizetype at = first.indexOf(QStringLiteral("/dev/"));
    QVERIFY2(at > 0, qPrintable(first));
    const QString port = first.mid(at).trimmed();

    TestWindow w("[SystemSetting]\r\nWirelessType=2\r\nWirelessMask1=0x5A\r\nWirelessMask2="
                 "165\r\nWirelessMask3=0xFF\r\n");
    w.form.ComboBox1->setEditText(port);
    w.form.ComboBox3->setCurrentIndex(2); // setting 3
    TestWindow::click(w.form.Button13);   // the kind 2 exchange on the direct port
    QCOMPARE(w.form.StatusBar1->panelText(0), QStringLiteral("回码：6C 03 08 02 00 03 7C 16 "));
    w.openPort(port);
    w.form.Edit20->setText(QStringLiteral("存储信息一"));
    TestWindow::click(w.form.Button2); // the start-up texts to address 254
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(picture), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(QFile(log).size() > 0 && QString::fromUtf8([&] {
                                                          QFile f(log);
                                                          f.open(QIODevice::ReadOnly);
                                                          return f.readAll();
                                                      }())
                                                          .contains(QStringLiteral("存储信息一")),
                             5000);
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY2(text.contains(QStringLiteral("answer accepted")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("setting 3")));
    QVERIFY(text.contains(QStringLiteral("check OK")));
    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QVERIFY(!QImage(picture).isNull());
}

void TestSim::otherReplyMark() {
    QProcess refused;
    refused.start(
        QStringLiteral(WINSCREEN_SIM_PATH),
        {QStringLiteral("--headless"), QStringLiteral("--reply-mark"), QStringLiteral("0x33")});
    QVERIFY(refused.waitForFinished(5000));
    QCOMPARE(refused.exitCode(), 2);
    QVERIFY2(refused.readAllStandardError().contains("--reply-mark: 0x32 or 0x61, not '0x33'"),
             "no refusal");

    QProcess sim;
    sim.start(
        QStringLiteral(WINSCREEN_SIM_PATH),
        {QStringLiteral("--headless"), QStringLiteral("--reply-mark"), QStringLiteral("0x61")});
    QVERIFY(sim.waitForStarted());
    QVERIFY(sim.waitForReadyRead(5000));
    const QString first = QString::fromLocal8Bit(sim.readLine());
    const qsizetype at = first.indexOf(QStringLiteral("/dev/"));
    QVERIFY2(at > 0, qPrintable(first));
    TestWindow w;
    w.openPort(first.mid(at).trimmed());
    TestWindow::type(w.form.Edit12, QStringLiteral("9"));
    TestWindow::click(w.form.Button10);
    QTRY_COMPARE(w.log.messages, QStringList{QStringLiteral("修改成功(9)！")});
    QCOMPARE(w.form.StatusBar1->panelText(0), QStringLiteral("回码：A0 61 B0 00 00 00 00 00 09 "));
    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
}

void TestSim::exclusiveModeOfAKilledTool() {
    // A tool that set the line's exclusive mode and was killed: once its end
    // is closed, the simulator clears the mode and another user's program
    // may open the line.
    if (::geteuid() != 0) QSKIP("needs root to act as a second user");
    PtyLine line;
    ScreenSimulator sim(&line, ScreenState{}, RadioModule{});
    const QByteArray path = QFile::encodeName(line.portPath());
    QCOMPARE(::chmod(path.constData(), 0666), 0);
    const pid_t tool = ::fork();
    if (tool == 0) {
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY);
        if (fd < 0 || ::ioctl(fd, TIOCEXCL) != 0) ::_exit(2);
        ::raise(SIGKILL);
    }
    QVERIFY(tool > 0);
    int status = 0;
    QCOMPARE(::waitpid(tool, &status, 0), tool);
    QVERIFY(WIFSIGNALED(status));
    const auto nobodyOpens = [&] {
        const pid_t other = ::fork();
        if (other == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
            ::_exit(::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK) >= 0 ? 0 : 1);
        }
        int result = 0;
        ::waitpid(other, &result, 0);
        return WIFEXITED(result) && WEXITSTATUS(result) == 0;
    };
    QTRY_VERIFY(nobodyOpens());
    QVERIFY(std::any_of(sim.log().cbegin(), sim.log().cend(), [](const QString& l) {
        return l.contains(QStringLiteral("exclusive mode cleared"));
    }));
}

void TestSim::longGarbageOnePass() {
    // 4 MB of random bytes in 4 KiB pieces, then a frame: every byte of noise
    // is looked at a bounded number of times, and the frame is still found.
    FrameReader reader;
    QByteArray garbage(4 * 1024 * 1024, Qt::Uninitialized);
    quint32 seed = 12345;
    for (char& c : garbage) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    QElapsedTimer clock;
    clock.start();
    qsizetype seen = 0;
    for (qsizetype at = 0; at < garbage.size(); at += 4096)
        for (const LineFrame& f : reader.feed(garbage.mid(at, 4096)))
            seen += f.bytes.size();
    seen += reader.dropPending().size();
    const qint64 took = clock.elapsed();
    qInfo("frame reader: %lld bytes of random input in %lld ms", qint64(garbage.size()), took);
    QCOMPARE(seen, garbage.size()); // nothing lost, nothing counted twice
    const QByteArray message = QByteArray::fromHex("A0 90 01 A2 89 02 41 00 69");
    const QList<LineFrame> frames = reader.feed(QByteArray(5000, '\0') + message);
    QVERIFY(!frames.isEmpty());
    QCOMPARE(frames.back().kind, LineFrame::Kind::Message);
    QCOMPARE(frames.back().bytes, message);
}

void TestSim::logAndOutputBounded() {
    PtyLine line;
    ScreenSimulator sim{&line, ScreenState{}, RadioModule{}};
    // Nobody reads the line: replies pile up until the bound, then are dropped,
    // and the write never spins.
    const QByteArray reply(1000, 'r');
    for (int i = 0; i < 200; ++i)
        line.write(reply);
    QVERIFY(line.droppedBytes() > 0);
    QVERIFY(line.droppedBytes() <= 200 * reply.size());
    // The log in memory keeps the latest lines only.
    for (int i = 0; i < 3 * ScreenSimulator::MaxLogLines; ++i)
        emit line.received(QByteArray::fromHex("00"));
    QVERIFY(sim.log().size() >= ScreenSimulator::MaxLogLines);
    QVERIFY(sim.log().size() <= ScreenSimulator::MaxLogLines + ScreenSimulator::MaxLogLines / 10);
}

void TestSim::pacedReplyIsOneDelivery() {
    // A 12-byte reply at 9600 baud takes 12.5 ms, a byte every 1.04 ms: far
    // inside the tool's 50 ms of quiet, so it is one delivery, shown once.
    PtyLine line;
    QVERIFY(line.paced());
    TestWindow w;
    w.openPort(line.portPath());
    QStringList shown;
    connect(w.form.StatusBar1, &TStatusBar::panelTextSet, &w.form,
            [&](int panel, const QString& text) {
                if (panel == 0) shown << text;
            });
    QElapsedTimer clock;
    clock.start();
    const QByteArray reply = QByteArray::fromHex("6C 07 08 02 23 03 00 00 00 00 A3 16");
    line.write(reply);
    QTRY_COMPARE(shown.size(), 1);
    QTest::qWait(150);
    QCOMPARE(shown, QStringList{replyText(reply)});
    QCOMPARE(w.form.trafficLog().entries().size(), size_t(1));
    // At the line's far end, paced bytes come apart; unpaced, together.
    for (const bool paced : {true, false}) {
        PtyLine other;
        other.setPaced(paced);
        const int fd =
            ::open(QFile::encodeName(other.portPath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(fd >= 0);
        QElapsedTimer span;
        span.start();
        other.write(reply);
        qint64 first = -1, last = -1;
        int got = 0;
        while (got < reply.size() && span.elapsed() < 2000) {
            QCoreApplication::processEvents();
            char b[64];
            const ssize_t n = ::read(fd, b, sizeof b);
            if (n > 0) {
                if (first < 0) first = span.nsecsElapsed();
                last = span.nsecsElapsed();
                got += int(n);
            }
        }
        ::close(fd);
        QCOMPARE(got, int(reply.size()));
        const qint64 spread = last - first;
        // Paced, the last byte cannot come before 11 byte times after the
        // write (the line never sends faster). Counted from the write, not
        // from the first byte read: a busy machine's reader sees the first
        // one late, which only ever makes the last later.
        if (paced)
            QVERIFY2(last >= 11 * PtyLine::NanosecondsPerByte - 1'000'000,
                     qPrintable(QString::number(last)));
        else
            QVERIFY2(spread < 5 * PtyLine::NanosecondsPerByte, qPrintable(QString::number(spread)));
    }
}

void TestSim::busyMainThreadOpensNoGap() {
    // The reply's bytes are written by the line's own thread: a main thread
    // that is busy right after queueing them (drawing, logging) opens no gap
    // that the tool would take for the end of a delivery.
    PtyLine line;
    const int fd = ::open(QFile::encodeName(line.portPath()).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(fd >= 0);
    const QByteArray reply(26, 'r'); // 27 ms at 9600 baud
    QList<qint64> arrivals;          // ns, one per read
    QElapsedTimer clock;
    clock.start();
    std::thread reader([&] {
        qsizetype got = 0;
        char b[64];
        while (got < reply.size() && clock.elapsed() < 3000) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = ::read(fd, b, sizeof b);
            if (n > 0) {
                arrivals << clock.nsecsElapsed();
                got += n;
            }
        }
    });
    // A gap as wide as a sleeping thread wakes late meanwhile is the
    // machine's, not the line's.
    test::WakeLateness lateness;
    line.write(reply);
    QThread::msleep(300); // the main thread does nothing else meanwhile
    reader.join();
    const qint64 worstLateNs = lateness.stop();
    ::close(fd);
    QVERIFY(arrivals.size() > 1);
    qint64 widest = 0;
    for (qsizetype i = 1; i < arrivals.size(); ++i)
        widest = std::max(widest, arrivals[i] - arrivals[i - 1]);
    qInfo("26 paced bytes while the main thread slept: %lld reads, widest gap %.2f ms, all in %.2f "
          "ms",
          qint64(arrivals.size()), double(widest) / 1e6,
          double(arrivals.back() - arrivals.front()) / 1e6);
    QVERIFY2(widest < qint64(CommWorker::QuietMs) * 1'000'000 + worstLateNs,
             qPrintable(QStringLiteral("widest %1 ns, a sleeping thread woke up to %2 ns late")
                            .arg(widest)
                            .arg(worstLateNs)));
    QVERIFY(arrivals.back() - arrivals.front() >= 20 * PtyLine::NanosecondsPerByte); // still paced
}

void TestSim::faultyLine() {
    // The window keeps its rule of one delivery at a time: a success reply cut
    // in two with 80 ms between the pieces is two deliveries, and no box.
    Setup s;
    LineFaults faults;
    faults.splitGapMs = 80;
    faults.seed = 1;
    s.sim.setFaults(faults);
    TForm1& f = s.w.form;
    // How late this thread runs a 10 ms timer meanwhile: a delivery handled
    // that late is the machine's delay, not the line's.
    qint64 worstLateMs = 0;
    QElapsedTimer lag;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    connect(&probe, &QTimer::timeout, this,
            [&] { worstLateMs = std::max(worstLateMs, lag.restart() - 10); });
    lag.start();
    probe.start(10);
    TestWindow::type(f.Edit12, QStringLiteral("7"));
    TestWindow::click(f.Button10);
    QTRY_COMPARE(s.w.form.trafficLog().entries().size(), size_t(3)); // the frame out, two pieces in
    probe.stop();
    QCOMPARE(s.screen().address, 7);
    const auto& entries = s.w.form.trafficLog().entries();
    QCOMPARE(entries[1].direction, Direction::In);
    QCOMPARE(entries[1].bytes + entries[2].bytes, successReply(7));
    QVERIFY2(entries[2].time.msecsTo(entries[1].time) <= -60 + worstLateMs,
             qPrintable(QStringLiteral("%1 ms apart, this thread up to %2 ms late")
                            .arg(entries[1].time.msecsTo(entries[2].time))
                            .arg(worstLateMs)));
    QVERIFY(s.w.log.messages.isEmpty());
    QVERIFY(s.logged(QStringLiteral("the rest 80 ms later")));

    // A lost reply: the screen acts on the frame, nothing comes back.
    faults = {};
    faults.dropPercent = 100;
    s.sim.setFaults(faults);
    TestWindow::type(f.Edit11, QStringLiteral("7"));
    TestWindow::type(f.Edit12, QStringLiteral("9"));
    TestWindow::click(f.Button10);
    QTRY_COMPARE(s.screen().address, 9);
    QTest::qWait(300);
    QCOMPARE(s.w.form.trafficLog().entries().size(), size_t(4)); // only the frame out
    QVERIFY(s.logged(QStringLiteral("fault: dropped")));
}

void TestSim::faultsFollowTheSeed() {
    // Twenty parameter frames through two simulators: the same seed gives the
    // same faults in the same order, another seed others.
    const auto faultsSeen = [](quint32 seed) {
        PtyLine line;
        ScreenSimulator sim{&line, ScreenState{}, RadioModule{}};
        LineFaults faults;
        faults.splitGapMs = 5;
        faults.dropPercent = 50;
        faults.jitterMs = 20;
        faults.seed = seed;
        sim.setFaults(faults);
        ParameterValues v;
        for (int i = 0; i < 20; ++i) {
            v.address = v.newAddress = 1;
            emit line.received(buildParameterFrame(v));
        }
        QStringList seen;
        for (const QString& l : sim.log())
            if (l.contains(QStringLiteral("(fault: ")))
                seen << l.section(QStringLiteral("(fault: "), 1);
        return seen;
    };
    const QStringList first = faultsSeen(3);
    QCOMPARE(first.size(), 20);
    QVERIFY(first.join(u' ').contains(QStringLiteral("dropped")));
    QVERIFY(first.join(u' ').contains(QStringLiteral("cut after")));
    QCOMPARE(faultsSeen(3), first);
    QVERIFY(faultsSeen(4) != first);
}

void TestSim::hallOfTenScrolls() {
    // Ten screens' pictures are taller than a laptop's display: the window
    // stays within it and its screens scroll.
    PtyLine line;
    QList<ScreenState> hall;
    for (int a = 1; a <= 10; ++a) {
        ScreenState s;
        s.address = quint8(a);
        hall << s;
    }
    ScreenSimulator sim(&line, hall, RadioModule{});
    SimWindow window(sim);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect display = window.screen()->availableGeometry();
    QVERIFY2(window.height() <= display.height() && window.minimumSizeHint().height() < 600,
             qPrintable(QStringLiteral("%1, at least %2, on %3")
                            .arg(window.height())
                            .arg(window.minimumSizeHint().height())
                            .arg(display.height())));
    auto* screens = window.findChild<QScrollArea*>(QStringLiteral("SimScreens"));
    QVERIFY(screens);
    window.resize(window.width(), 500);
    QTRY_VERIFY(screens->verticalScrollBar()->maximum() > 0);
}

QTEST_MAIN(TestSim)
#include "tst_sim.moc"
