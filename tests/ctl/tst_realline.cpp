// winscreenctl on a real line: replies that come in pieces, replies and frames
// that are lost, a port that goes away, a run stopped by a signal, a sheet
// that names a screen twice. The screens are scripted on a pseudo-terminal or
// simulated in this process; winscreenctl runs as its own program.

#include "protocol/parameterframe.h"
#include "protocol/radiocommands.h"
#include "protocol/reply.h"
#include "sim/framereader.h"
#include "sim/line.h"
#include "sim/simulator.h"
#include "support/ctlrun.h"
#include "support/examplescreens.h"
#include "support/files.h"
#include "support/hall.h"
#include "support/pty.h"
#include "support/testwindow.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <functional>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace winscreen;
using namespace winscreen::sim;
using winscreen::test::CtlRun;
using winscreen::test::PtyPair;
using winscreen::test::winscreenctl;

namespace {

// The screens' end of the line, played by a script: each frame the tool
// writes is recorded and handed to onFrame, which may answer in pieces.
class ScriptedLine : public QObject {
public:
    ScriptedLine() {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] {
            char b[512];
            ssize_t n = 0;
            QByteArray got;
            while ((n = ::read(m_pty.masterFd(), b, sizeof b)) > 0)
                got.append(b, n);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                m_notifier.setEnabled(false); // the tool closed its end
            bytesIn += got.size();
            for (const LineFrame& f : m_reader.feed(got)) {
                frames << f.bytes;
                if (onFrame) onFrame(f.bytes);
            }
        });
    }
    QString port() const { return m_pty.slavePath(); }
    // Writes the pieces one after another, gapMs apart (the first at once).
    void answer(const QList<QByteArray>& pieces, int gapMs) {
        for (int i = 0; i < pieces.size(); ++i)
            QTimer::singleShot(i * gapMs, this, [this, piece = pieces[i]] {
                if (m_pty.isOpen()) m_pty.write(piece);
            });
    }
    // The line goes away, as a pulled adapter.
    void pull() {
        m_notifier.setEnabled(false);
        m_pty.closeMaster();
    }

    std::function<void(const QByteArray&)> onFrame;
    QList<QByteArray> frames;
    qint64 bytesIn = 0;

private:
    PtyPair m_pty;
    QSocketNotifier m_notifier{m_pty.masterFd(), QSocketNotifier::Read};
    FrameReader m_reader;
};

// A radio module of kind 2 on a pseudo-terminal, answering each command
// with the bytes its script gives (none: silent), on a thread of its own so
// that it answers the window too, whose exchange blocks its thread. It knows
// nothing of a module's replies but what its script says.
class ScriptedModule {
public:
    explicit ScriptedModule(QList<QByteArray> script)
        : m_script(std::move(script))
        , m_thread([this] { serve(); }) {}
    ~ScriptedModule() {
        m_stop = true;
        m_thread.join();
    }
    QString port() const { return m_pty.slavePath(); }
    // The commands as they came, each whole (6C, a count L, then L + 3 bytes).
    QList<QByteArray> commands() {
        const std::lock_guard lock(m_mutex);
        return m_commands;
    }

private:
    void serve() {
        QByteArray in;
        while (!m_stop) {
            pollfd p{m_pty.masterFd(), POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
            char b[512];
            const ssize_t n = ::read(m_pty.masterFd(), b, sizeof b);
            if (n <= 0) continue;
            in.append(b, n);
            while (in.size() >= 2 && quint8(in[0]) == 0x6C && in.size() >= quint8(in[1]) + 5) {
                const qsizetype length = quint8(in[1]) + 5;
                qsizetype index = 0;
                {
                    const std::lock_guard lock(m_mutex);
                    m_commands << in.left(length);
                    index = m_commands.size() - 1;
                }
                in.remove(0, length);
                if (index < m_script.size() && !m_script[index].isEmpty())
                    m_pty.write(m_script[index]);
            }
            if (!in.isEmpty() && quint8(in[0]) != 0x6C) in.clear(); // not a command
        }
    }

    test::PtyPair m_pty;
    const QList<QByteArray> m_script;
    std::mutex m_mutex;
    QList<QByteArray> m_commands;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

int addressOf(const QByteArray& frame) {
    return static_cast<quint8>(frame[2]);
}

QList<QByteArray> hexPieces(const QStringList& pieces) {
    QList<QByteArray> out;
    for (const QString& p : pieces)
        out << QByteArray::fromHex(p.toLatin1());
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The results file's rows after the header: row, address, new address and
// result (the tests' cells hold no comma), then the detail, unquoted.
// The rows of a results file (after its header): row, address, new address,
// result, detail; path either the file or "FOLDER/STEM.results.csv" for the
// newest run of the sheet STEM there.
QList<QStringList> resultRows(const QString& path) {
    QString file = path;
    if (path.endsWith(QLatin1String(".results.csv")) && !QFile::exists(path)) {
        const QFileInfo info(path);
        file = test::resultsFileIn(info.path(), info.fileName().left(info.fileName().size() - 12));
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Each line's cells, a quoted cell's commas and doubled quotes its own.
    const auto cellsOf = [](const QString& line) {
        QStringList cells{QString()};
        bool quoted = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            if (quoted && c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                cells.last() += c;
                ++i;
            } else if (c == u'"') {
                quoted = !quoted;
            } else if (c == u',' && !quoted) {
                cells << QString();
            } else {
                cells.last() += c;
            }
        }
        return cells;
    };
    const QList<QByteArray> lines = test::resultsTable(f.readAll()).mid(3).split('\n');
    const QStringList header = cellsOf(QString::fromUtf8(lines.value(0).trimmed()));
    const qsizetype result = header.indexOf(QStringLiteral("result"));
    QList<QStringList> rows;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i].trimmed());
        if (line.isEmpty()) continue;
        const QStringList cells = cellsOf(line);
        rows << QStringList{cells.value(0), cells.value(1), cells.value(2), cells.value(result),
                            cells.value(result + 1)};
    }
    return rows;
}

QStringList args(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* a : list)
        out << QString::fromUtf8(a);
    return out;
}

} // namespace

class TestRealLine : public QObject {
    Q_OBJECT
private slots:
    void splitReplyConfirms_data();
    void splitReplyConfirms();
    void screensAnsweringAsInTheField_data();
    void screensAnsweringAsInTheField();
    void answerBeforeTheFrameConfirmsNothing();
    void moduleAnsweringItsOwnWay_data();
    void moduleAnsweringItsOwnWay();
    void retriesFollowTheScreen_data();
    void retriesFollowTheScreen();
    void namedAddressOnly_data();
    void namedAddressOnly();
    void cutShortRepliesConfirmNothing_data();
    void cutShortRepliesConfirmNothing();
    void siteResultWords();
    void unwrittenResultsNotNamed();
    void faultyLineSixScreens();
    void lostPortStopsTheRun();
    void signalKeepsResults_data();
    void signalKeepsResults();
    void repeatedScreensRefused_data();
    void repeatedScreensRefused();
    void linesRunAtOnce();
    void lineWithoutPortRefused_data();
    void lineWithoutPortRefused();
};

void TestRealLine::splitReplyConfirms_data() {
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("two pieces") << args({"A0", "32 B0 01 00 00 00 00 03"});
    QTest::newRow("three pieces") << args({"A0 32", "B0 01 00", "00 00 00 03"});
    QTest::newRow("nine pieces") << args({"A0", "61", "B0", "01", "00", "00", "00", "00", "03"});
    QTest::newRow("noise, another screen's reply, then ours")
        << args({"00 FF 12", "A0 32 B0 07 00 00 00 00 08 A0 32", "B0 01 00 00 00 00 03 55"});
}

void TestRealLine::splitReplyConfirms() {
    QFETCH(QStringList, pieces);
    ScriptedLine line;
    // 80 ms apart: each piece after the tool's 50 ms of quiet, a delivery of its own.
    line.onFrame = [&](const QByteArray&) { line.answer(hexPieces(pieces), 80); };
    const CtlRun r = winscreenctl(args({"set", "-v", "--address", "1", "--new-address", "3",
                                        "--retries", "0", "--timeout", "3000", "--port"})
                                  << line.port());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("confirmed: the screen at 1 is now at 3")),
             qPrintable(r.out));
    QCOMPARE(line.frames.size(), 1);
    // The reply did arrive in pieces, each a delivery of its own; on a busy
    // machine the line's timers may fire late and two pieces come as one.
    const qsizetype deliveries = r.err.count(QStringLiteral("  IN   "));
    QVERIFY2(deliveries >= 2 && deliveries <= pieces.size(), qPrintable(r.err));
}

void TestRealLine::screensAnsweringAsInTheField_data() {
    QTest::addColumn<int>("mark");
    QTest::newRow("A0 32 B0 00 00 00 00 00 new") << 0x32;
    QTest::newRow("A0 61 B0 00 00 00 00 00 new") << 0x61;
}

void TestRealLine::screensAnsweringAsInTheField() {
    QFETCH(int, mark);
    {
        test::ExampleScreens screen({5}, quint8(mark));
        const CtlRun r = winscreenctl(args({"set", "--address", "5", "--new-address", "9",
                                            "--retries", "1", "--timeout", "2000", "--port"})
                                      << screen.port());
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.startsWith(
                     QStringLiteral("confirmed: the screen at 5 is now at 9 (answered at try 1, ")),
                 qPrintable(r.out));
        QCOMPARE(screen.frames.size(), 1);
        QCOMPARE(addressOf(screen.frames[0]), 5);
        QCOMPARE(screen.addresses(), QList<int>{9});
    }
    test::ExampleScreens hall({1, 2, 3}, quint8(mark));
    QTemporaryDir dir;
    const CtlRun r =
        test::runSheet(dir.path(), QStringLiteral("hall.csv"), test::renumberingSheet(3, 10, false),
                       hall.port(), args({"--timeout", "2000", "--retries", "1"}));
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    QVERIFY2(
        r.out.contains(QStringLiteral("3 screens: 3 confirmed, 0 sent, 0 no reply, 0 not sent")),
        qPrintable(r.out));
    const QList<QStringList> rows = resultRows(dir.filePath(QStringLiteral("hall.results.csv")));
    QCOMPARE(rows.size(), 3);
    for (const QStringList& row : rows) {
        QCOMPARE(row.value(3), QStringLiteral("confirmed"));
        QVERIFY2(row.value(4).contains(QStringLiteral("answered at try 1,")),
                 qPrintable(row.join(u',')));
    }
    QCOMPARE(hall.addresses(), (QList<int>{11, 12, 13}));
    QCOMPARE(hall.frames.size(), 3);
}

void TestRealLine::answerBeforeTheFrameConfirmsNothing() {
    // The first screen answers, and with its answer comes one that names the
    // second screen's new address, before that screen's frame was written:
    // it answers nothing, and the silent second screen is "no reply".
    ScriptedLine line;
    line.onFrame = [&](const QByteArray& frame) {
        const std::optional<ParameterValues> p = readParameterFrame(frame);
        if (p && p->address == 1) line.answer({successReply(11) + successReply(12)}, 0);
    };
    QTemporaryDir dir;
    const CtlRun r =
        test::runSheet(dir.path(), QStringLiteral("early.csv"), "address,new-address\n1,11\n2,12\n",
                       line.port(), args({"--timeout", "400", "--retries", "1"}));
    QVERIFY2(r.status == 3, qPrintable(r.out + r.err));
    const QList<QStringList> rows = resultRows(dir.filePath(QStringLiteral("early.results.csv")));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value(3), QStringLiteral("confirmed"));
    QCOMPARE(rows[1].value(3), QStringLiteral("no reply"));
    QCOMPARE(line.frames.size(), 3); // the first screen's, and the second's two tries
}

void TestRealLine::moduleAnsweringItsOwnWay_data() {
    QTest::addColumn<QList<QByteArray>>(
        "script"); // the replies to the query, the answer and the setting
    QTest::addColumn<QString>("said");
    const QByteArray otherLayout = QByteArray::fromHex("01 02 03 04 05 06 07 08 C1 C2 C3 0B 0C");
    const QByteArray flood(2000, char(0x5A));
    QTest::newRow("another layout")
        << QList<QByteArray>{otherLayout, QByteArray::fromHex("AA BB CC DD EE"),
                             QByteArray::fromHex("01 02 03 04")}
        << "setting 3: 01 02 03 04 (not in the commands' layout)";
    QTest::newRow("silent after the query")
        << QList<QByteArray>{otherLayout, {}, {}} << "answer to the challenge: nothing";
    QTest::newRow("silent after the answer")
        << QList<QByteArray>{otherLayout, QByteArray::fromHex("AA BB"), {}} << "setting 3: nothing";
    QTest::newRow("a flood") << QList<QByteArray>{flood, flood, flood}
                             << "… (256 bytes) (not in the commands' layout)";
}

void TestRealLine::moduleAnsweringItsOwnWay() {
    // winscreenctl sends the three commands whatever the module answers,
    // byte for byte as the window does for the same replies, and says what came back.
    QFETCH(QList<QByteArray>, script);
    QFETCH(QString, said);
    QList<QByteArray> byCtl;
    {
        ScriptedModule module(script);
        const CtlRun r = winscreenctl(
            args({"radio", "--kind", "2", "--setting", "3", "--masks", "1,2,3", "--port"})
            << module.port());
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(said), qPrintable(r.out));
        QVERIFY2(r.out.contains(
                     QStringLiteral("the replies do not say whether the module took the setting")),
                 qPrintable(r.out));
        byCtl = module.commands();
    }
    QList<QByteArray> byWindow;
    {
        ScriptedModule module(script);
        test::TestWindow w("[SystemSetting]\r\nWirelessType=2\r\nWirelessMask1=1\r\nWirelessMask2="
                           "2\r\nWirelessMask3=3\r\n");
        w.form.ComboBox1->setEditText(module.port());
        w.form.ComboBox3->setCurrentIndex(2); // setting 3
        test::TestWindow::click(w.form.Button13);
        byWindow = module.commands();
    }
    QCOMPARE(byCtl.size(), 3);
    QCOMPARE(byWindow.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(byCtl[i].toHex(' '), byWindow[i].toHex(' '));
    QCOMPARE(byCtl[0], radio::kind2Query());
    QCOMPARE(byCtl[1].toHex(' '), radio::kind2Answer(script[0], {1, 2, 3}).toHex(' '));
    QCOMPARE(byCtl[2], radio::kind2Setting(3));
}

void TestRealLine::retriesFollowTheScreen_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("retryAtNew");      // --retry-at-new-address
    QTest::addColumn<QList<int>>("addresses"); // of the frames written, in order
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    // The first frame was lost: the screen is still at 1 and answers there.
    QTest::newRow("frame lost") << QStringLiteral("frame lost") << false << QList<int>{1, 1} << 0
                                << QStringLiteral("answered at try 2");
    // The screen took the change at once but its reply was lost: it is at 3
    // now, and nothing is sent there unasked.
    QTest::newRow("reply lost") << QStringLiteral("reply lost") << false << QList<int>{1, 1, 1, 1}
                                << 3 << QStringLiteral("no confirmation from the screen at 1:");
    QTest::newRow("no screen") << QStringLiteral("none") << false << QList<int>{1, 1, 1, 1} << 3
                               << QStringLiteral("no confirmation");
    // No screen at 1, another screen at 3 already: left alone.
    QTest::newRow("another screen at the new address")
        << QStringLiteral("other at 3") << false << QList<int>{1, 1, 1, 1} << 3
        << QStringLiteral("no confirmation");
    // Asked for: every other try at the new address, and what answers there
    // is said as what it is, never as a confirmation.
    QTest::newRow("reply lost, retried at the new address")
        << QStringLiteral("reply lost") << true << QList<int>{1, 3} << 3
        << QStringLiteral("a screen at 3 answered (it may be another screen)");
    QTest::newRow("another screen, retried at the new address")
        << QStringLiteral("other at 3") << true << QList<int>{1, 3} << 3
        << QStringLiteral("a screen at 3 answered (it may be another screen)");
    // Once a frame went to the new address, a later reply cannot be told
    // from that screen's.
    QTest::newRow("frame lost, retried at the new address")
        << QStringLiteral("frame lost") << true << QList<int>{1, 3, 1} << 3
        << QStringLiteral("a screen at 3 answered (it may be another screen)");
}

void TestRealLine::retriesFollowTheScreen() {
    QFETCH(QString, screen);
    QFETCH(bool, retryAtNew);
    QFETCH(QList<int>, addresses);
    QFETCH(int, status);
    QFETCH(QString, says);
    // Answers as the screens do: A0 32 B0 00 00 00 00 00 and the new address.
    ScriptedLine line;
    int at = screen == QLatin1String("other at 3") ? 3 : 1; // where the scripted screen is
    int seen = 0;
    line.onFrame = [&](const QByteArray& frame) {
        const std::optional<ParameterValues> p = readParameterFrame(frame);
        QVERIFY(p);
        ++seen;
        if (screen == QLatin1String("none") || p->address != at) return;
        if (screen == QLatin1String("frame lost") && seen == 1) return; // never reached the screen
        at = p->newAddress;
        if (screen == QLatin1String("reply lost") && seen == 1)
            return; // the change is made, the reply never comes
        line.answer({successReply(quint8(p->newAddress))}, 0);
    };
    const QString log =
        QDir::temp().filePath(QStringLiteral("winscreen-retries-%1.log").arg(::getpid()));
    QFile::remove(log);
    QStringList arguments = args({"set", "--address", "1", "--new-address", "3", "--retries", "3",
                                  "--timeout", "300", "--port"})
                            << line.port() << QStringLiteral("--log") << log;
    if (retryAtNew) arguments << QStringLiteral("--retry-at-new-address");
    const CtlRun r = winscreenctl(arguments);
    QCOMPARE(r.status, status);
    QVERIFY2((r.out + r.err).contains(says), qPrintable(r.out + r.err));
    if (status != 0) QVERIFY2(!r.out.contains(QStringLiteral("confirmed")), qPrintable(r.out));
    QList<int> written;
    for (const QByteArray& f : line.frames)
        written << addressOf(f);
    QCOMPARE(written, addresses);
    // Each try is a line of the traffic log, naming where it went.
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QCOMPARE(text.count("parameters, try "), addresses.size());
    QVERIFY2(text.contains(retryAtNew ? "try 2 of 4, to 3 (the new address: a screen there "
                                        "already is changed too)"
                                      : "try 2 of 4, to 1, waiting"),
             text.constData());
    f.close();
    QFile::remove(log);
}

// No screen at the address typed, another screen at the new one (a typo, a
// replacement beside a screen set up already): the change goes only where
// the operator named the screen, unless asked otherwise.
void TestRealLine::namedAddressOnly_data() {
    QTest::addColumn<bool>("retryAtNew");
    QTest::addColumn<QString>("says");
    QTest::newRow("as named") << false << QStringLiteral("no reply (no confirmation in 2 tries");
    QTest::newRow("retried at the new address")
        << true
        << QStringLiteral(
               "answered at new address (a screen at 12 answered (it may be another screen)");
}

void TestRealLine::namedAddressOnly() {
    QFETCH(bool, retryAtNew);
    QFETCH(QString, says);
    {
        test::ExampleScreens other({12});
        QStringList arguments = args({"set", "--address", "5", "--new-address", "12", "--window",
                                      "9", "--retries", "1", "--timeout", "400", "--port"})
                                << other.port();
        if (retryAtNew) arguments << QStringLiteral("--retry-at-new-address");
        const CtlRun r = winscreenctl(arguments);
        QCOMPARE(r.status, 3);
        QVERIFY2(!r.out.contains(QStringLiteral("confirmed")), qPrintable(r.out));
        QVERIFY2(r.err.contains(retryAtNew ? QStringLiteral("not confirmed by the screen at 5: a "
                                                            "screen at 12 answered (it may be "
                                                            "another screen)")
                                           : QStringLiteral("no confirmation from the screen at "
                                                            "5: no confirmation in 2 tries")),
                 qPrintable(r.err));
        const auto framesTo12 = [&] {
            return std::count_if(other.frames.cbegin(), other.frames.cend(),
                                 [](const QByteArray& f) { return addressOf(f) == 12; });
        };
        QCOMPARE(framesTo12(), retryAtNew ? 1 : 0);
        QCOMPARE(other.frames.size(), 2); // the others to 5
    }
    test::ExampleScreens other({12});
    QTemporaryDir dir;
    QStringList options = args({"--timeout", "400", "--retries", "1"});
    if (retryAtNew) options << QStringLiteral("--retry-at-new-address");
    const CtlRun r = test::runSheet(dir.path(), QStringLiteral("typo.csv"),
                                    "address,new-address,window\n5,12,9\n", other.port(), options);
    QCOMPARE(r.status, 3);
    QVERIFY2(r.out.contains(QStringLiteral("row 2: screen 5: ") + says), qPrintable(r.out));
    QCOMPARE(std::count_if(other.frames.cbegin(), other.frames.cend(),
                           [](const QByteArray& f) { return addressOf(f) == 12; }),
             retryAtNew ? 1 : 0);
}

// A line that loses the end of every reply: two pieces never add up to a
// confirmation, whatever address their bytes happen to name.
void TestRealLine::cutShortRepliesConfirmNothing_data() {
    QTest::addColumn<int>("cutAfter");
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("newAddress"); // what the pieces together would name
    QTest::newRow("six bytes") << 6 << 0x32 << 176;
    QTest::newRow("seven bytes") << 7 << 0x32 << 50;
    QTest::newRow("seven bytes, the other mark") << 7 << 0x61 << 97;
    QTest::newRow("eight bytes") << 8 << 0x32 << 160;
}

void TestRealLine::cutShortRepliesConfirmNothing() {
    QFETCH(int, cutAfter);
    QFETCH(int, mark);
    QFETCH(int, newAddress);
    // The retry at the new address has the moved screen answer a second time.
    test::ExampleScreens screen({5}, quint8(mark));
    screen.cutRepliesAfter = cutAfter;
    const CtlRun r = winscreenctl(
        args({"set", "--address", "5", "--new-address"})
        << QString::number(newAddress)
        << args({"--retries", "1", "--timeout", "500", "--retry-at-new-address", "--port"})
        << screen.port());
    QCOMPARE(screen.replies.size(), 2);
    QCOMPARE(r.status, 3);
    QVERIFY2(r.err.contains(QStringLiteral("no confirmation in 2 tries")), qPrintable(r.err));
}

void TestRealLine::siteResultWords() {
    test::SimulatedHall hall(2);
    const ScreenSimulator& sim = hall.sim;
    QTemporaryDir dir;
    // A change confirmed; a text for a screen that is there and one for a
    // screen that is not (neither answers a text); a change nobody confirms.
    const CtlRun r =
        test::runSheet(dir.path(), QStringLiteral("words.csv"),
                       "address,new-address,upper-stored\n"
                       "1,11,甲\n"
                       "2,,乙\n"
                       "99,,丙\n"
                       "98,97,丁\n",
                       hall.line.portPath(), args({"--timeout", "300", "--retries", "1"}));
    QCOMPARE(r.status, 3);
    QVERIFY2(
        r.out.contains(QStringLiteral("4 screens: 1 confirmed, 2 sent, 1 no reply, 0 not sent")),
        qPrintable(r.out));
    const QList<QStringList> rows = resultRows(dir.filePath(QStringLiteral("words.results.csv")));
    QCOMPARE(rows.size(), 4);
    QStringList words;
    for (const QStringList& row : rows)
        words << row.value(3);
    QCOMPARE(words, args({"confirmed", "sent", "sent", "no reply"}));
    QVERIFY2(rows[3].value(4).contains(QStringLiteral("no confirmation in 2 tries")),
             qPrintable(rows[3].join(u',')));
    QVERIFY2(rows[3].value(4).contains(QStringLiteral("glyph and texts not sent")),
             qPrintable(rows[3].join(u',')));
    QTRY_COMPARE(sim.screens()[1].stored[0].set, true);
    QCOMPARE(sim.screens()[0].address, 11);
}

void TestRealLine::unwrittenResultsNotNamed() {
    test::ExampleScreens screen({1});
    QTemporaryDir dir;
    const QString results = dir.filePath(QStringLiteral("no-such-folder/hall.results.csv"));
    const CtlRun r =
        test::runSheet(dir.path(), QStringLiteral("hall.csv"), "address,new-address\n1,11\n",
                       screen.port(), args({"--results"}) << results);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.out.contains(QStringLiteral("1 screens: 1 confirmed")), qPrintable(r.out));
    QVERIFY2(!r.out.contains(QStringLiteral("results in")), qPrintable(r.out));
    QVERIFY2(
        r.out.contains(QStringLiteral("no results file (%1 could not be written)").arg(results)),
        qPrintable(r.out));
    QVERIFY2(r.err.contains(QStringLiteral("cannot write %1").arg(results)), qPrintable(r.err));
}

void TestRealLine::faultyLineSixScreens() {
    // Replies cut in two with 80 ms between the pieces, one in five lost.
    test::SimulatedHall hall(6, test::faultySiteLine());
    const ScreenSimulator& sim = hall.sim;
    QTemporaryDir dir;
    // A screen whose reply is lost has its new address already: only a try
    // there (asked for) finds it, and its answer is no confirmation.
    const CtlRun r =
        test::runSheet(dir.path(), QStringLiteral("six.csv"), test::renumberingSheet(6, 10, true),
                       hall.line.portPath(),
                       args({"--timeout", "1000", "--retries", "6", "--retry-at-new-address"}));
    qInfo("six screens on a faulty line: %lld ms", r.ms);
    QVERIFY2(r.status == 3, qPrintable(r.out + r.err));
    QVERIFY2(r.out.contains(QStringLiteral(
                 "6 screens: 5 confirmed, 0 sent, 0 no reply, 0 not sent, 1 answered at new "
                 "address;")),
             qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("row 2: screen 1: answered at new address (a screen at "
                                           "11 answered (it may be another screen): try 2,")),
             qPrintable(r.out));
    int dropped = 0, cut = 0;
    for (const QString& l : sim.log()) {
        dropped += l.contains(QStringLiteral("fault: dropped"));
        cut += l.contains(QStringLiteral("cut after"));
    }
    QVERIFY(cut >= 6);     // every reply that went out went in two pieces
    QVERIFY(dropped >= 1); // and the run met at least one lost reply
    for (int i = 0; i < 6; ++i)
        QCOMPARE(sim.screens()[i].address, i + 11);
}

void TestRealLine::lostPortStopsTheRun() {
    ScriptedLine line;
    int frames = 0;
    line.onFrame = [&](const QByteArray& frame) {
        const std::optional<ParameterValues> p = readParameterFrame(frame);
        if (!p) return; // a text
        if (++frames == 1)
            line.answer({successReply(quint8(p->newAddress))}, 0);
        else
            line.pull(); // the second screen's frame: the adapter is pulled
    };
    QTemporaryDir dir;
    // Without noticing the loss the run would wait 4 x 5 s for row 3 and more for row 4.
    const CtlRun r = test::runSheet(dir.path(), QStringLiteral("lost.csv"),
                                    "address,new-address,upper-stored\n"
                                    "1,11,甲\n"
                                    "2,12,乙\n"
                                    "3,13,丙\n"
                                    "4,,丁\n",
                                    line.port(), args({"--timeout", "5000", "--retries", "3"}));
    qInfo("the run ended %lld ms after it began", r.ms);
    QVERIFY2(r.status == 4, qPrintable(r.out + r.err));
    QVERIFY2(r.ms < 4000, qPrintable(QString::number(r.ms)));
    QVERIFY2(r.err.contains(line.port()) && r.err.contains(QStringLiteral("lost")),
             qPrintable(r.err));
    const QList<QStringList> rows = resultRows(dir.filePath(QStringLiteral("lost.results.csv")));
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0].value(3), QStringLiteral("confirmed"));
    QCOMPARE(rows[1].value(3),
             QStringLiteral("no reply")); // its frame went out, then the line went
    QCOMPARE(rows[2].value(3), QStringLiteral("not sent"));
    QCOMPARE(rows[3].value(3), QStringLiteral("not sent"));
    QVERIFY2(rows[3].value(4).contains(QStringLiteral("lost")), qPrintable(rows[3].join(u',')));
}

void TestRealLine::signalKeepsResults_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestRealLine::signalKeepsResults() {
    QFETCH(int, signal);
    ScriptedLine line; // no screen answers
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("stop.csv")), "address,new-address\n1,11\n2,12\n3,13\n");
    writeFile(dir.filePath(QStringLiteral("stop.results.csv")), "an earlier run's results\n");
    const CtlRun r =
        winscreenctl(args({"site", "stop.csv", "--timeout", "5000", "--port"}) << line.port(),
                     dir.path(), [&](QProcess& p) {
                         // The signal comes while the first frame waits for its reply.
                         QTRY_COMPARE_WITH_TIMEOUT(line.frames.size(), 1, 10000);
                         ::kill(pid_t(p.processId()), signal);
                     });
    QCOMPARE(r.status, 128 + signal);
    QVERIFY2(r.ms < 5000, qPrintable(QString::number(r.ms)));
    QCOMPARE(line.frames.size(), 1); // nothing after the frame in flight
    // The results of this run in a file of their own; an earlier file stays as it was.
    QCOMPARE(test::readFile(dir.filePath(QStringLiteral("stop.results.csv"))),
             QByteArray("an earlier run's results\n"));
    const QList<QStringList> rows =
        resultRows(test::resultsFileIn(dir.path(), QStringLiteral("stop")));
    QCOMPARE(rows.size(), 3);
    // The row cut off while it waited was stopped, not unanswered.
    QCOMPARE(rows[0].value(3), QStringLiteral("stopped"));
    QVERIFY2(rows[0].value(4).contains(QStringLiteral("interrupted at try 1")),
             qPrintable(rows[0].join(u',')));
    QVERIFY2(r.out.contains(QStringLiteral("0 no reply, 2 not sent, 1 stopped;")),
             qPrintable(r.out));
    for (int i : {1, 2}) {
        QCOMPARE(rows[i].value(3), QStringLiteral("not sent"));
        QCOMPARE(rows[i].value(4), QStringLiteral("interrupted"));
    }
}

void TestRealLine::repeatedScreensRefused_data() {
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QString>("says");
    QTest::newRow("one address twice")
        << QByteArray("address,upper-stored\n1,甲\n2,乙\n1,丙\n") << QStringLiteral("rows 2 and 4");
    QTest::newRow("one address twice, written apart")
        << QByteArray("address,upper-stored\n0x05,甲\n5,乙\n") << QStringLiteral("rows 2 and 3");
    QTest::newRow("new address is another row's address")
        << QByteArray("address,new-address\n1,2\n2,3\n") << QStringLiteral("rows 2 and 3");
    QTest::newRow("two rows, one new address")
        << QByteArray("address,new-address\n1,5\n2,5\n") << QStringLiteral("rows 2 and 3");
    QTest::newRow("a text row, then a change to it")
        << QByteArray("address,new-address,upper-stored\n7,,甲\n3,7,\n")
        << QStringLiteral("rows 2 and 3");
}

void TestRealLine::repeatedScreensRefused() {
    QFETCH(QByteArray, sheet);
    QFETCH(QString, says);
    ScriptedLine line;
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("twice.csv")), sheet);
    const CtlRun r = winscreenctl(args({"site", "twice.csv", "--port"}) << line.port(), dir.path());
    QCOMPARE(r.status, 2);
    QCOMPARE(r.err.count(u'\n'), 1);
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
    QTest::qWait(100);
    QCOMPARE(line.bytesIn, 0); // nothing was sent
    QVERIFY(test::resultsFileIn(dir.path(), QStringLiteral("twice")).isEmpty());
}

namespace {
// When a simulated line took its first and its last frame ("10:29:02.043  IN ...").
std::pair<QTime, QTime> framesSpan(const ScreenSimulator& sim) {
    QTime first, last;
    for (const QString& l : sim.log())
        if (l.contains(QLatin1String("  IN  "))) {
            const QTime t = QTime::fromString(l.left(12), QStringLiteral("HH:mm:ss.zzz"));
            if (!first.isValid()) first = t;
            last = t;
        }
    return {first, last};
}
} // namespace

void TestRealLine::linesRunAtOnce() {
    // Two buses, each with screens 1-3, named by a port column: the same
    // addresses on two lines are six screens, and the lines run side by side.
    test::SimulatedHall a(3), b(3);
    QByteArray sheet = "port,address,new-address,upper-stored\n";
    for (int n = 1; n <= 3; ++n)
        for (const test::SimulatedHall* h : {&a, &b})
            sheet += h->line.portPath().toUtf8() + ',' + QByteArray::number(n) + ',' +
                     QByteArray::number(n + 20) + ",text\n";
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("lines.csv")), sheet);
    const CtlRun r = winscreenctl(args({"site", "lines.csv", "--timeout", "2000"}), dir.path());
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    QVERIFY2(
        r.out.contains(QStringLiteral("6 screens: 6 confirmed, 0 sent, 0 no reply, 0 not sent")),
        qPrintable(r.out));
    for (const test::SimulatedHall* h : {&a, &b})
        for (int i = 0; i < 3; ++i)
            QCOMPARE(h->sim.screens()[i].address, i + 21);
    // Each line began before the other had finished.
    const auto [aFirst, aLast] = framesSpan(a.sim);
    const auto [bFirst, bLast] = framesSpan(b.sim);
    QVERIFY(aFirst.isValid() && bFirst.isValid());
    QVERIFY2(bFirst < aLast && aFirst < bLast,
             qPrintable(QStringLiteral("a %1-%2, b %3-%4")
                            .arg(aFirst.toString(), aLast.toString(), bFirst.toString(),
                                 bLast.toString())));
    // The results stay in the sheet's order.
    const QStringList results =
        QString::fromUtf8(test::resultsTable(test::readFile(
                              test::resultsFileIn(dir.path(), QStringLiteral("lines")))))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(results.size(), 7);
    for (int row = 2; row <= 7; ++row)
        QVERIFY2(results[row - 1].startsWith(QString::number(row) + u','),
                 qPrintable(results.join(u'\n')));
}

void TestRealLine::lineWithoutPortRefused_data() {
    QTest::addColumn<bool>("missingDevice");
    QTest::addColumn<QString>("says");
    QTest::newRow("a row without a port, no --port")
        << false << QStringLiteral("lines.csv, row 3: no port (a port column or --port)");
    QTest::newRow("a line's port missing")
        << true << QStringLiteral("/dev/winscreen-no-such-line: no such device");
}

void TestRealLine::lineWithoutPortRefused() {
    // A row without a line refuses the sheet: nothing goes out on the line
    // that is there. A line that will not open leaves its rows `not sent`,
    // with why, and the other line runs.
    QFETCH(bool, missingDevice);
    QFETCH(QString, says);
    ScriptedLine line;
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("lines.csv")),
              "port,address,new-address\n" + line.port().toUtf8() + ",1,2\n" +
                  (missingDevice ? QByteArray("/dev/winscreen-no-such-line") : QByteArray()) +
                  ",1,2\n");
    const CtlRun r =
        winscreenctl(args({"site", "lines.csv", "--timeout", "300", "--retries", "0"}), dir.path());
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
    if (!missingDevice) {
        QCOMPARE(r.status, 2);
        QTest::qWait(100);
        QCOMPARE(line.bytesIn, 0);
        QVERIFY(test::resultsFileIn(dir.path(), QStringLiteral("lines")).isEmpty());
        return;
    }
    QCOMPARE(r.status, 3); // the line there: its screen did not answer
    QVERIFY(line.bytesIn > 0);
    const QList<QStringList> rows =
        resultRows(test::resultsFileIn(dir.path(), QStringLiteral("lines")));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value(3), QStringLiteral("no reply"));
    QCOMPARE(rows[1].value(3), QStringLiteral("not sent"));
    QVERIFY2(rows[1].value(4).contains(says), qPrintable(rows[1].join(u',')));
}

QTEST_MAIN(TestRealLine)
#include "tst_realline.moc"
