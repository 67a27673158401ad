// Network serial servers that are busy, stalled, replay old data or speak
// garbage, and the tools saying exactly what they know about each: never
// "confirmed" without this screen's answer to this frame, never "sent" before
// the bytes left, a signal ending any run within a second.

#include "link/screenport.h"
#include "protocol/radiocommands.h"
#include "serial/tcomm.h"
#include "serial/transport.h"
#include "sim/line.h"
#include "sim/simulator.h"
#include "site/lines.h"
#include "support/ctlrun.h"
#include "support/hall.h"
#include "support/hallfixture.h"
#include "support/ser2net.h"
#include "support/testwindow.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace winscreen;
using namespace winscreen::test;

namespace {

QString tcp(quint16 port) {
    return QStringLiteral("tcp://127.0.0.1:%1").arg(port);
}

// A listening socket on loopback that takes nothing: a receive buffer as
// small as the system allows, never accepted, never read, so that its
// window closes after a few kilobytes and the bytes after wait in the
// sender's queue. With filled set, its accept queue is full too: a new
// connection is never answered.
class SilentListener {
public:
    explicit SilentListener(bool filled = false) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int smallest = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&at), size) != 0 || ::listen(m_fd, 0) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&at), &size) != 0)
            return;
        port = ntohs(at.sin_port);
        for (int i = 0; filled && i < 3; ++i) {
            m_fillers.push_back(std::make_unique<QTcpSocket>());
            m_fillers.back()->connectToHost(QHostAddress::LocalHost, port);
        }
        if (filled) QTest::qWait(200);
    }
    ~SilentListener() {
        if (m_fd >= 0) ::close(m_fd);
    }
    quint16 port = 0;

private:
    int m_fd = -1;
    std::vector<std::unique_ptr<QTcpSocket>> m_fillers;
};

// A raw TCP server scripted by the test: told of each connection and of the
// bytes each one sends.
class ScriptedServer : public QObject {
public:
    std::function<void(QTcpSocket&)> onConnect;
    std::function<void(QTcpSocket&, const QByteArray&)> onData;
    QByteArray received;

    ScriptedServer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    const QByteArray got = s->readAll();
                    received += got;
                    if (onData) onData(*s, got);
                });
                if (onConnect) onConnect(*s);
            }
        });
    }
    QString port() const { return tcp(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

// A sheet of count rows, one long test text each: several kilobytes in all.
QByteArray longTextSheet(int count) {
    QByteArray sheet = "address,upper-stored\n";
    for (int n = 1; n <= count; ++n)
        sheet += QByteArray::number(n) + ',' +
                 QString(QStringLiteral("测试内容")).repeated(12).toUtf8() + '\n';
    return sheet;
}

// ser2net in front of a screen, with another client holding the line.
struct BusyServer {
    SimulatedHall hall{1};
    Ser2net server;
    QTcpSocket holder;
    bool start() {
        if (!startServer(server, hall.line, hall.sim)) return false;
        holder.connectToHost(QHostAddress::LocalHost, server.rawPort);
        return holder.waitForConnected(3000) &&
               QTest::qWaitFor([&] { return !server.holdsNoDevice(); }, 5000);
    }
};

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The table of the results the newest run of the sheet STEM left in folder:
// its header line and rows.
QString resultsText(const QString& folder, const QString& stem) {
    return readText(test::resultsFileIn(folder, stem)).section(QStringLiteral("\r\n\r\n"), 1);
}

QStringList setArguments(const QString& port) {
    return {QStringLiteral("set"),       QStringLiteral("--port"), port,
            QStringLiteral("--address"), QStringLiteral("1"),      QStringLiteral("--new-address"),
            QStringLiteral("7")};
}

} // namespace

class TestHostileLine : public QObject {
    Q_OBJECT
private slots:
    void portsInPlainDigits_data();
    void portsInPlainDigits();
    void deliveryAfterWrite_data();
    void deliveryAfterWrite();

    void busyServer_data();
    void busyServer();
    void busyServerInWindow();
    void stalledServer();
    void signalEndsRun_data();
    void signalEndsRun();
    void staleAndForeignReplies_data();
    void staleAndForeignReplies();
    void linesThatWillNotOpen();
    void tooManyLinesRefused();
    void answerJustBeforeTheClose_data();
    void answerJustBeforeTheClose();
    void moduleAnswers_data();
    void moduleAnswers();
    void oneEndpointOneLine();
    void badPortCell_data();
    void badPortCell();
    void noSuchHost();
    void nameServerSilent();
    void floodSaysWhatItDrops();
    void severalLinesInOneLog();
    void windowStatusAfterFault();
    void windowCloseOnStalledServer();
    void hallWindowOnBusyServer();
    void hallWindowOnStalledServer();
    void hallWindowStopsOnStalledServer();
    void hallWindowIgnoresReplayedAnswer();
};

void TestHostileLine::portsInPlainDigits_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("port");
    QTest::newRow("plain") << "tcp://127.0.0.1:4001" << 4001;
    QTest::newRow("highest") << "tcp://h:65535" << 65535;
    QTest::newRow("leading zero") << "tcp://127.0.0.1:047194" << 0;
    QTest::newRow("sign") << "tcp://127.0.0.1:+47194" << 0;
    QTest::newRow("blank") << "tcp://127.0.0.1: 47194" << 0;
    QTest::newRow("trailing blank") << "tcp://127.0.0.1:4001 " << 0;
    QTest::newRow("six digits") << "tcp://h:000080" << 0;
    QTest::newRow("zero") << "tcp://h:0" << 0;
}

void TestHostileLine::portsInPlainDigits() {
    QFETCH(QString, name);
    QFETCH(int, port);
    const std::optional<NetworkAddress> address = networkAddressOf(name);
    QCOMPARE(address.has_value(), port != 0);
    if (address) QCOMPARE(int(address->port), port);
}

void TestHostileLine::deliveryAfterWrite_data() {
    // A delivery "abcdef" whose first byte came after writesBefore blocks,
    // with later blocks written at the offsets given.
    QTest::addColumn<int>("writesBefore");
    QTest::addColumn<QList<qsizetype>>("offsets");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("all came after the frame")
        << 3 << QList<qsizetype>{} << 3 << QByteArray("abcdef");
    QTest::newRow("all came before the frame") << 2 << QList<qsizetype>{} << 3 << QByteArray();
    QTest::newRow("the frame went mid-burst") << 2 << QList<qsizetype>{4} << 3 << QByteArray("ef");
    QTest::newRow("two frames mid-burst, the first awaited")
        << 0 << QList<qsizetype>{1, 4} << 1 << QByteArray("bcdef");
    QTest::newRow("two frames mid-burst, the second awaited")
        << 0 << QList<qsizetype>{1, 4} << 2 << QByteArray("ef");
    QTest::newRow("a frame not written yet") << 0 << QList<qsizetype>{1} << 2 << QByteArray();
}

void TestHostileLine::deliveryAfterWrite() {
    QFETCH(int, writesBefore);
    QFETCH(QList<qsizetype>, offsets);
    QFETCH(int, frame);
    QFETCH(QByteArray, after);
    Delivery d;
    d.bytes = "abcdef";
    d.writesBefore = quint64(writesBefore);
    d.writeOffsets = offsets;
    QCOMPARE(d.after(quint64(frame)), after);
}

void TestHostileLine::busyServer_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("rfc2217");
    QTest::addColumn<bool>("sheet");
    const QStringList send = {
        QStringLiteral("send"),    QStringLiteral("--address"),    QStringLiteral("1"),
        QStringLiteral("--line"),  QStringLiteral("upper-stored"), QStringLiteral("--text"),
        QStringLiteral("请A001号")};
    QTest::newRow("send, raw TCP") << send << false << false;
    QTest::newRow("send, RFC 2217") << send << true << false;
    QTest::newRow("set, raw TCP") << QStringList{QStringLiteral("set")} + setArguments({}).mid(3)
                                  << false << false;
    QTest::newRow("sheet, raw TCP") << QStringList{} << false << true;
}

void TestHostileLine::busyServer() {
    // ser2net serves one client at a time: another client holds the line, and
    // the tool is taken in and turned away at once, with a word.
    QFETCH(QStringList, arguments);
    QFETCH(bool, rfc2217);
    QFETCH(bool, sheet);
    BusyServer busy;
    QVERIFY2(busy.start(), qPrintable(busy.server.error() + busy.server.output()));
    Ser2net& server = busy.server;
    const SimulatedHall& hall = busy.hall;
    const QString port = rfc2217 ? server.rfc2217() : server.raw();
    QTemporaryDir dir;
    const CtlRun r =
        sheet ? runSheet(dir.path(), QStringLiteral("hall.csv"),
                         "address,new-address,upper-stored\n1,5,窗口\n", port)
              : winscreenctl(QStringList{arguments.front(), QStringLiteral("--port"), port} +
                             arguments.mid(1));
    // Refused at the open (2) or lost right after it (4): never done, never "no confirmation".
    QVERIFY2(r.status == 2 || r.status == 4, qPrintable(QString::number(r.status) + r.out + r.err));
    QVERIFY2(r.err.contains(QLatin1String("already in use")) &&
                 r.err.contains(QLatin1String("another client may hold the line")),
             qPrintable(r.err));
    if (sheet && r.status == 4) {
        const QString results = resultsText(dir.path(), QStringLiteral("hall"));
        QVERIFY2(results.contains(QLatin1String("2,1,5,no reply")) ||
                     results.contains(QLatin1String("2,1,5,not sent")),
                 qPrintable(results));
    }
    QVERIFY2(framesIn(hall.sim).isEmpty(), qPrintable(framesIn(hall.sim).join(u'\n')));
}

void TestHostileLine::busyServerInWindow() {
    // The same in the window: it never shows an open port that is not.
    BusyServer busy;
    QVERIFY2(busy.start(), qPrintable(busy.server.error() + busy.server.output()));
    Ser2net& server = busy.server;
    TestWindow w;
    w.openPort(server.raw());
    // Either the open failed (the status bar says so) or the lost-port box came.
    const bool settled =
        QTest::qWaitFor([&] { return w.form.OpenCom->text() == OpenPortCaption; }, 5000);
    QVERIFY2(settled, "the window kept an open port that the server had closed");
    // The status bar's panel shows a long fault shortened, whole in its tip.
    const QString tip = w.form.StatusBar1->panel(0)->toolTip();
    const QString said = !w.log.messages.isEmpty() ? w.log.messages.front()
                         : tip.isEmpty()           ? w.form.StatusBar1->panelText(0)
                                                   : tip;
    QVERIFY2(said.contains(QStringLiteral("already in use")) &&
                 said.contains(QStringLiteral("可能另有客户端占用该线路")),
             qPrintable(said));
}

void TestHostileLine::stalledServer() {
    // A server that takes nothing: rows whose bytes left are sent, the row
    // whose bytes wait is not, the run says so within the drain time and
    // writes its results.
    SilentListener silent;
    QVERIFY(silent.port != 0);
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("traffic.log"));
    const CtlRun r = runSheet(dir.path(), QStringLiteral("stall.csv"), longTextSheet(40),
                              tcp(silent.port), {QStringLiteral("--log"), log});
    QCOMPARE(r.status, 4);
    QVERIFY2(r.err.contains(QLatin1String("still queued after 3 s: the server takes nothing")),
             qPrintable(r.err));
    const QString results = resultsText(dir.path(), QStringLiteral("stall"));
    QVERIFY2(results.contains(QLatin1String(",sent,")) &&
                 results.contains(QLatin1String(",not sent,")),
             qPrintable(results));
    // The row whose frame still waited is not sent; every sent row came before it.
    const QStringList lines = results.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(1);
    const qsizetype firstNotSent =
        lines.indexOf(QRegularExpression(QStringLiteral("^\\d+,\\d+,\\d+,.*,not sent,.*")));
    QVERIFY(firstNotSent > 0);
    for (qsizetype i = firstNotSent; i < lines.size(); ++i)
        QVERIFY2(!lines[i].contains(QLatin1String(",sent,")), qPrintable(lines[i]));
    // The close says how many bytes never left.
    QVERIFY2(
        readText(log).contains(QRegularExpression(QStringLiteral("closed: \\d+ bytes never left"))),
        qPrintable(readText(log)));
    QVERIFY2(r.ms < 10000, qPrintable(QString::number(r.ms)));
}

void TestHostileLine::signalEndsRun_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("signal");
    QTest::newRow("a sheet on a stalled server, SIGTERM") << "stalled sheet" << int(SIGTERM);
    QTest::newRow("set while connecting, SIGINT") << "connecting set" << int(SIGINT);
    QTest::newRow("a sheet while connecting, SIGTERM") << "connecting sheet" << int(SIGTERM);
    QTest::newRow("the radio module's exchange, SIGTERM") << "radio" << int(SIGTERM);
}

void TestHostileLine::signalEndsRun() {
    QFETCH(QString, what);
    QFETCH(int, signal);
    SilentListener stalled;
    SilentListener connecting(true);
    ScriptedServer silentModule; // takes the query, never answers
    QTemporaryDir dir;
    QFile sheet(dir.filePath(QStringLiteral("hall.csv")));
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    sheet.write(longTextSheet(40));
    sheet.close();
    QStringList arguments;
    if (what == QLatin1String("stalled sheet"))
        arguments = {QStringLiteral("site"), sheet.fileName(), QStringLiteral("--port"),
                     tcp(stalled.port)};
    else if (what == QLatin1String("connecting set"))
        arguments = setArguments(tcp(connecting.port));
    else if (what == QLatin1String("connecting sheet"))
        arguments = {QStringLiteral("site"), sheet.fileName(), QStringLiteral("--port"),
                     tcp(connecting.port)};
    else
        arguments = {QStringLiteral("radio"), QStringLiteral("--kind"), QStringLiteral("2"),
                     QStringLiteral("--port"), silentModule.port()};
    qint64 sinceSignal = -1;
    const CtlRun r = winscreenctl(arguments, dir.path(), [&](QProcess& p) {
        // Well inside the wait: the drain's 3 s, the connect's 3 s, the module's polls.
        QTest::qWait(what == QLatin1String("stalled sheet") ? 1500 : 600);
        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(p.processId()), signal);
        if (QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 5000))
            sinceSignal = clock.elapsed();
    });
    QCOMPARE(r.status, 128 + signal);
    QVERIFY2(sinceSignal >= 0 && sinceSignal < 1000, qPrintable(QString::number(sinceSignal)));
    QVERIFY2(r.err.contains(signal == SIGINT ? QLatin1String("interrupted (SIGINT)")
                                             : QLatin1String("interrupted (SIGTERM)")),
             qPrintable(r.err));
    if (arguments.front() == QLatin1String("site")) {
        const QString results = resultsText(dir.path(), QStringLiteral("hall"));
        QVERIFY2(results.startsWith(QLatin1String("row,address,new-address,")),
                 qPrintable(results));
        QCOMPARE(results.count(QLatin1String("\r\n")), 41);
    }
}

void TestHostileLine::staleAndForeignReplies_data() {
    QTest::addColumn<QByteArray>("onConnect"); // sent at once, before any frame
    QTest::addColumn<QByteArray>("onFrame");   // sent back for each parameter frame
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("logged");
    // The screens' own form: only the marks and the new address say anything.
    const QByteArray ours = QByteArray::fromHex("A0 32 B0 00 00 00 00 00 07");
    const QByteArray foreign = QByteArray::fromHex("A0 32 B0 00 00 00 00 00 08");
    QTest::newRow("this screen's answer") << QByteArray() << ours << 0 << "answered at try 1";
    QTest::newRow("an old answer replayed on connect")
        << ours << QByteArray() << 3
        << "came at once on connecting (what the server's line held): dropped";
    QTest::newRow("another change's answer")
        << QByteArray() << foreign << 3
        << "a success reply naming 8 is not this change's answer (7 awaited): ignored";
}

void TestHostileLine::staleAndForeignReplies() {
    QFETCH(QByteArray, onConnect);
    QFETCH(QByteArray, onFrame);
    QFETCH(int, status);
    QFETCH(QString, logged);
    ScriptedServer server;
    server.onConnect = [&](QTcpSocket& s) {
        if (!onConnect.isEmpty()) s.write(onConnect);
    };
    server.onData = [&](QTcpSocket& s, const QByteArray&) {
        if (!onFrame.isEmpty()) s.write(onFrame);
    };
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("traffic.log"));
    const CtlRun r = winscreenctl(setArguments(server.port()) +
                                  QStringList{QStringLiteral("--retries"), QStringLiteral("1"),
                                              QStringLiteral("--timeout"), QStringLiteral("400"),
                                              QStringLiteral("--log"), log});
    QVERIFY2(r.status == status, qPrintable(QString::number(r.status) + r.err));
    QVERIFY2(readText(log).contains(logged), qPrintable(readText(log)));
}

void TestHostileLine::linesThatWillNotOpen() {
    // Three servers that never answer a connection, and one closed port:
    // each line is tried at once, its rows `not sent` with its own reason,
    // and the run ends when the connections' time is up, not one after
    // another's.
    SilentListener hung1(true), hung2(true), hung3(true);
    quint16 closed = 0;
    {
        QTcpServer free;
        QVERIFY(free.listen(QHostAddress::LocalHost, 0));
        closed = free.serverPort();
    }
    QTemporaryDir dir;
    QFile sheet(dir.filePath(QStringLiteral("hall.csv")));
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    sheet.write("port,address,new-address\n");
    for (const quint16 port : {hung1.port, hung2.port, hung3.port, closed})
        sheet.write(tcp(port).toUtf8() + ",1,2\n");
    sheet.close();
    const CtlRun r = winscreenctl({QStringLiteral("site"), sheet.fileName()}, dir.path());
    qInfo("ended after %lld ms", r.ms);
    QCOMPARE(r.status, 1);
    QVERIFY2(
        r.out.contains(QLatin1String("4 screens: 0 confirmed, 0 sent, 0 no reply, 4 not sent")),
        qPrintable(r.out));
    for (const quint16 port : {hung1.port, hung2.port, hung3.port, closed})
        QVERIFY2(r.err.contains(tcp(port)), qPrintable(r.err));
    QVERIFY2(r.ms < 2 * LineTransport::ConnectMs, qPrintable(QString::number(r.ms)));
}

void TestHostileLine::tooManyLinesRefused() {
    // Rows each on a port of its own, more than the pool runs at once, and
    // nothing listens on them: every line is tried in its turn, each row is
    // `not sent` with its line's reason, and the run ends (status 1).
    QTemporaryDir dir;
    QFile sheet(dir.filePath(QStringLiteral("hall.csv")));
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    sheet.write("port,address\n");
    const int lines = site::LinesAtOnce + 6;
    for (int n = 1; n <= lines; ++n)
        sheet.write(tcp(quint16(40000 + n)).toUtf8() + ",1\n");
    sheet.close();
    const CtlRun r =
        winscreenctl({QStringLiteral("site"), sheet.fileName(), QStringLiteral("--record"),
                      dir.filePath(QStringLiteral("record.sqlite"))},
                     dir.path());
    QCOMPARE(r.status, 1);
    QVERIFY2(
        r.out.contains(
            QStringLiteral("%1 screens: 0 confirmed, 0 sent, 0 no reply, %1 not sent").arg(lines)),
        qPrintable(r.out));
    QVERIFY2(r.err.contains(tcp(quint16(40000 + lines))), qPrintable(r.err));
}

void TestHostileLine::answerJustBeforeTheClose_data() {
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<int>("gapMs"); // from the answer to the close
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("detail");
    const QByteArray parameters = "address,new-address\n1,11\n";
    const QByteArray withText = "address,new-address,upper-stored\n1,11,甲\n";
    for (const int gap : {0, 50}) {
        QTest::addRow("the change alone, %d ms", gap) << parameters << gap << "confirmed"
                                                      << "answered at try 1";
        // Its text never left: the row is not done, and a rerun takes it.
        QTest::addRow("the change and a text, %d ms", gap) << withText << gap << "not sent"
                                                           << "answered at try 1";
    }
}

void TestHostileLine::answerJustBeforeTheClose() {
    QFETCH(QByteArray, sheet);
    QFETCH(int, gapMs);
    QFETCH(QString, result);
    QFETCH(QString, detail);
    // The server answers the parameter frame as a screen does and hangs up.
    ScriptedServer server;
    bool answered = false;
    server.onData = [&](QTcpSocket& s, const QByteArray&) {
        if (answered || !server.received.contains(QByteArray::fromHex("B1 00 0A"))) return;
        answered = true;
        s.write(QByteArray::fromHex("A0 32 B0 00 00 00 00 00 0B"));
        s.flush();
        if (gapMs == 0)
            s.close();
        else
            QTimer::singleShot(gapMs, &s, [&s] { s.close(); });
    };
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("hall.csv")));
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(sheet) == sheet.size());
    f.close();
    const QString log = dir.filePath(QStringLiteral("traffic.log"));
    const CtlRun r =
        winscreenctl({QStringLiteral("site"), f.fileName(), QStringLiteral("--port"), server.port(),
                      QStringLiteral("--retries"), QStringLiteral("0"), QStringLiteral("--timeout"),
                      QStringLiteral("2000"), QStringLiteral("--log"), log});
    // The line is lost (4), unless the run ended before the server hung up
    // 50 ms later: the reply is taken after the line's 50 ms of quiet, so on
    // a busy machine either may come first. A run that ended first has
    // confirmed the change and sent what came after it.
    const bool lostOrDone = r.status == 4 || (r.status == 0 && gapMs > 0);
    QVERIFY2(lostOrDone, qPrintable(QString::number(r.status) + r.out + r.err));
    if (r.status == 0) result = QStringLiteral("confirmed");
    // The answer is in the log.
    const QString logged = readText(log);
    const qsizetype in = logged.indexOf(QStringLiteral("IN   A0 32 B0 00 00 00 00 00 0B"));
    QVERIFY2(in >= 0, qPrintable(logged));
    const QStringList rows =
        resultsText(dir.path(), QStringLiteral("hall")).split(QStringLiteral("\r\n"));
    QVERIFY2(rows.value(1).startsWith(QStringLiteral("2,1,11,")) &&
                 rows.value(1).contains(QStringLiteral(",%1,").arg(result)),
             qPrintable(rows.join(u'|')));
    QVERIFY2(rows.value(1).contains(detail), qPrintable(rows.value(1)));
}

void TestHostileLine::moduleAnswers_data() {
    QTest::addColumn<QByteArray>("answer"); // to each command; empty: the server closes instead
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    // Whatever a module answers, the exchange goes on as the window's does,
    // and says what came back; a flood is shown by its head and its size.
    QTest::newRow("a garbage flood") << QByteArray(2000, char(0x5A)) << 0 << "query: 5A 5A 5A";
    QTest::newRow("eleven bytes of garbage")
        << QByteArray(11, char(0x33)) << 0 << "(not in the commands' layout)";
    QTest::newRow("a frame with a wrong sum")
        << QByteArray::fromHex("6C 08 08 30 00 00 00 00 01 02 03 00 16") << 0
        << "(not in the commands' layout)";
    QTest::newRow("the line closes") << QByteArray() << 4 << "port ";
}

void TestHostileLine::moduleAnswers() {
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(QString, said);
    ScriptedServer module;
    module.onData = [&](QTcpSocket& s, const QByteArray&) {
        if (answer.isEmpty())
            s.close();
        else
            s.write(answer);
    };
    const CtlRun r = winscreenctl({QStringLiteral("radio"), QStringLiteral("--kind"),
                                   QStringLiteral("2"), QStringLiteral("--port"), module.port()});
    QVERIFY2(r.status == status, qPrintable(QString::number(r.status) + r.out + r.err));
    QVERIFY2((r.out + r.err).contains(said), qPrintable(r.out + r.err));
    if (status != 0) {
        QCOMPARE(module.received.toHex(' '),
                 radio::kind2Query().toHex(' ')); // nothing after the lost line
        return;
    }
    QVERIFY2(r.out.contains(QStringLiteral("the three commands were sent")), qPrintable(r.out));
    // The answer takes its challenge from the reply's bytes 9 to 11, as the window's does.
    const QByteArray sent =
        radio::kind2Query() + radio::kind2Answer(answer, {0, 0, 0}) + radio::kind2Setting(1);
    QCOMPARE(module.received.toHex(' '), sent.toHex(' '));
}

void TestHostileLine::oneEndpointOneLine() {
    // One server named two ways is one line: the screen named on both is
    // refused before anything is sent.
    ScriptedServer server;
    const QString port = server.port().section(u':', -1);
    QTemporaryDir dir;
    const QByteArray sheet = "port,address,new-address\ntcp://localhost:" + port.toUtf8() +
                             ",1,5\ntcp://127.0.0.1:" + port.toUtf8() + ",1,6\n";
    const CtlRun r = runSheet(dir.path(), QStringLiteral("two.csv"), sheet, {});
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(QLatin1String("rows 2 and 3 both name the screen at 1")),
             qPrintable(r.err));
    QTest::qWait(100);
    QVERIFY(server.received.isEmpty());
}

void TestHostileLine::badPortCell_data() {
    QTest::addColumn<QString>("cell");
    QTest::newRow("leading zero") << "tcp://127.0.0.1:047194";
    QTest::newRow("sign") << "tcp://127.0.0.1:+47194";
    QTest::newRow("blank") << "\"tcp://127.0.0.1: 47194\"";
    QTest::newRow("no port") << "rfc2217://host";
}

void TestHostileLine::badPortCell() {
    QFETCH(QString, cell);
    QTemporaryDir dir;
    const QByteArray sheet = "address,port\n1,/dev/null\n2," + cell.toUtf8() + "\n";
    for (const bool dry : {true, false}) {
        const CtlRun r = runSheet(dir.path(), QStringLiteral("bad.csv"), sheet, {},
                                  dry ? QStringList{QStringLiteral("--dry-run")} : QStringList{});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(QLatin1String("bad.csv, row 3, column port:")), qPrintable(r.err));
        QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    }
}

void TestHostileLine::noSuchHost() {
    const CtlRun r = winscreenctl(setArguments(QStringLiteral("tcp://no-such-host.invalid:4001")));
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(QLatin1String("no-such-host.invalid:4001: no such host")) ||
                 r.err.contains(QLatin1String("timed out looking up no-such-host.invalid")),
             qPrintable(r.err));
    QVERIFY2(r.ms < 5000, qPrintable(QString::number(r.ms)));
}

void TestHostileLine::nameServerSilent() {
    // A name server that never answers: the lookup is inside the 3 s of the
    // open, worded as a time-out, and a signal ends it at once. The tool runs
    // in a mount namespace of its own whose resolv.conf names a silent server
    // on loopback (root only).
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        QSKIP("needs root and unshare for a resolv.conf of the test's own");
    const int silent = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(53);
    at.sin_addr.s_addr = htonl(0x7F000036); // 127.0.0.54
    if (::bind(silent, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        ::close(silent);
        QSKIP("cannot listen on 127.0.0.54:53");
    }
    QTemporaryDir dir;
    const QString resolv = dir.filePath(QStringLiteral("resolv.conf"));
    QFile conf(resolv);
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("nameserver 127.0.0.54\noptions timeout:5 attempts:2\n");
    conf.close();
    const auto inNamespace = [&](const QStringList& arguments) {
        QStringList quoted;
        for (const QString& a : arguments)
            quoted << u'\'' + a + u'\'';
        return QStringList{QStringLiteral("-m"),
                           QStringLiteral("--propagation"),
                           QStringLiteral("private"),
                           QStringLiteral("sh"),
                           QStringLiteral("-c"),
                           QStringLiteral("mount --bind '%1' /etc/resolv.conf && exec '%2' %3")
                               .arg(resolv, QStringLiteral(WINSCREENCTL_PATH), quoted.join(u' '))};
    };
    // How long it took, from the signal when one is sent 800 ms in.
    const auto run = [&](const QStringList& arguments, int signal) {
        QElapsedTimer clock;
        clock.start();
        qint64 signalled = 0;
        ProgramOptions options;
        options.timeoutMs = 20000;
        if (signal)
            options.duringRun = [&](QProcess& p) {
                QTest::qWait(800);
                signalled = clock.elapsed();
                ::kill(pid_t(p.processId()), signal);
            };
        const ProgramRun ran =
            runProgram(QStringLiteral("unshare"), inNamespace(arguments), options);
        return CtlRun{ran.status, QString::fromUtf8(ran.out), QString::fromUtf8(ran.err),
                      clock.elapsed() - signalled};
    };
    const CtlRun timedOut = run(setArguments(QStringLiteral("tcp://hall-server.example:4001")), 0);
    if (timedOut.err.contains(QLatin1String("mount")))
        QSKIP(qPrintable(QStringLiteral("no mount namespace here: ") + timedOut.err));
    QCOMPARE(timedOut.status, 2);
    QVERIFY2(timedOut.err.contains(QLatin1String("timed out looking up hall-server.example")),
             qPrintable(timedOut.err));
    QVERIFY2(timedOut.ms < 3000 + 1500, qPrintable(QString::number(timedOut.ms)));
    const CtlRun interrupted =
        run(setArguments(QStringLiteral("tcp://hall-server.example:4001")), SIGTERM);
    QCOMPARE(interrupted.status, 128 + SIGTERM);
    QVERIFY2(interrupted.ms < 1000, qPrintable(QString::number(interrupted.ms)));
    ::close(silent);
}

void TestHostileLine::floodSaysWhatItDrops() {
    // A flood while the main thread is busy: deliveries wait in one bounded
    // queue, and every byte that did not fit is counted and told.
    ScriptedServer server;
    TComm port;
    port.setCommName(server.port());
    QVERIFY(port.openComm().ok());
    qint64 received = 0, dropped = 0;
    int deliveries = 0;
    connect(&port, &TComm::receiveData, this, [&](const Delivery& d) {
        received += d.bytes.size();
        ++deliveries;
    });
    connect(&port, &TComm::bytesDropped, this, [&](qint64 n) { dropped += n; });
    QVERIFY(QTest::qWaitFor([&] { return server.findChildren<QTcpSocket*>().size() == 1; }, 3000));
    QTcpSocket* peer = server.findChildren<QTcpSocket*>().front();
    const qint64 total = 4 * 1024 * 1024;
    const QByteArray block(64 * 1024, char(0x42));
    for (qint64 sent = 0; sent < total; sent += block.size())
        peer->write(block);
    // The window's thread is busy while the bytes come in.
    QElapsedTimer busy;
    busy.start();
    while (peer->bytesToWrite() > 0 && busy.elapsed() < 10000) {
        peer->waitForBytesWritten(100);
        ::usleep(20000); // no event handled here: this thread is "blocked"
    }
    QVERIFY(QTest::qWaitFor([&] { return received + dropped == total; }, 10000));
    QVERIFY2(dropped > 0, "the main thread was not behind; nothing was dropped");
    QVERIFY(received > 0);
    QVERIFY(deliveries > 0);
    port.stopComm();
}

void TestHostileLine::severalLinesInOneLog() {
    // Two lines, one log: every entry names its line and stands whole.
    sim::TcpLine lineA(QStringLiteral("127.0.0.1"), 0), lineB(QStringLiteral("127.0.0.1"), 0);
    QVERIFY(lineA.isOpen() && lineB.isOpen());
    sim::ScreenSimulator a(&lineA, hallOf(3), sim::RadioModule{}),
        b(&lineB, hallOf(3), sim::RadioModule{});
    QTemporaryDir dir;
    QByteArray sheet = "port,address,new-address,upper-stored\n";
    for (int n = 1; n <= 3; ++n)
        for (const QString& line : {lineA.portPath(), lineB.portPath()})
            sheet += line.toUtf8() + ',' + QByteArray::number(n) + ',' +
                     QByteArray::number(n + 10) + ",窗口\n";
    const QString log = dir.filePath(QStringLiteral("traffic.log"));
    const CtlRun r =
        runSheet(dir.path(), QStringLiteral("two.csv"), sheet, {}, {QStringLiteral("--log"), log});
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    const QStringList entries = readText(log).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(entries.size() >= 24);
    const QRegularExpression whole(QStringLiteral(
        "^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}  \\[(tcp://127\\.0\\.0\\.1:\\d+)\\]  (OUT|IN |--) .+"));
    QSet<QString> named;
    for (const QString& e : entries) {
        const QRegularExpressionMatch m = whole.match(e);
        QVERIFY2(m.hasMatch(), qPrintable(e));
        named << m.captured(1);
    }
    QCOMPARE(named, (QSet<QString>{lineA.portPath(), lineB.portPath()}));
}

void TestHostileLine::windowStatusAfterFault() {
    TestWindow w;
    // A long server name: shortened in the middle in the panel, whole in its tip.
    const QString longName = QStringLiteral("tcp://") + QString(QStringLiteral("a")).repeated(50) +
                             u'.' + QString(QStringLiteral("b")).repeated(50) +
                             QStringLiteral(".invalid:4001");
    w.openPort(longName);
    QCOMPARE(w.form.OpenCom->text(), OpenPortCaption);
    const QString shown = w.form.StatusBar1->panelText(0);
    QVERIFY2(shown.contains(QChar(0x2026)) && shown.endsWith(QStringLiteral("找不到主机")),
             qPrintable(shown));
    QVERIFY2(w.form.StatusBar1->panel(0)->toolTip().startsWith(longName),
             qPrintable(w.form.StatusBar1->panel(0)->toolTip()));
    w.form.grab().save(outputDir() + QStringLiteral("/window-long-port-fault.png")); // to look at
    // A later open that succeeds drops the fault.
    PtyPair pty;
    w.openPort(pty.slavePath());
    QCOMPARE(w.form.OpenCom->text(), ClosePortCaption);
    QCOMPARE(w.form.StatusBar1->panelText(0), QStringLiteral("回码："));
    QVERIFY(w.form.StatusBar1->panel(0)->toolTip().isEmpty());
}

void TestHostileLine::windowCloseOnStalledServer() {
    // Closing on a server that takes nothing: the window keeps drawing (its
    // timers run), the close ends within the flush time, and the log says
    // how many bytes never left.
    SilentListener silent;
    TestWindow w;
    w.openPort(tcp(silent.port));
    QCOMPARE(w.form.OpenCom->text(), ClosePortCaption);
    const QByteArray frame(250, char(0x55));
    for (int i = 0; i < 200; ++i)
        w.form.ComPort->writeCommData(frame);
    QTest::qWait(300);
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
    tick.start(50);
    QElapsedTimer clock;
    clock.start();
    TestWindow::click(w.form.OpenCom);
    const qint64 closeMs = clock.elapsed();
    qInfo("closing on a server that takes nothing: %lld ms, %d timer ticks of 50 ms meanwhile",
          closeMs, ticks);
    QCOMPARE(w.form.OpenCom->text(), OpenPortCaption);
    QVERIFY2(closeMs < CommWorker::FlushMs + 2000, qPrintable(QString::number(closeMs)));
    QVERIFY2(ticks >= int(closeMs / 50) / 2,
             qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(closeMs)));
    // The bytes the server never took are named.
    QVERIFY2(w.form.StatusBar1->panelText(0).contains(
                 QRegularExpression(QStringLiteral("关闭时有 \\d+ 字节未能发出"))),
             qPrintable(w.form.StatusBar1->panelText(0)));
}

// The hall window on the main window's port, which names the server (lent,
// not opened by the main window).
void TestHostileLine::hallWindowOnBusyServer() {
    BusyServer busy;
    QVERIFY2(busy.start(), qPrintable(busy.server.error() + busy.server.output()));
    HallFixture f({});
    f.w.form.ComboBox1->setEditText(busy.server.raw());
    QVERIFY(f.open("address,new-address,upper-stored\n1,5,窗口\n"));
    f.quick(1, 500);
    QVERIFY(f.run(f.hall->RunButton));
    // Refused at the open, or lost right after it: never confirmed, the server's word said.
    const QString status = f.hall->StatusLabel->text();
    QVERIFY2(status.contains(QLatin1String("already in use")), qPrintable(status));
    QVERIFY2(f.result(2) != QStringLiteral("确认") && f.result(2) != QStringLiteral("已发送"),
             qPrintable(f.result(2)));
    QVERIFY(framesIn(busy.hall.sim).isEmpty());
    QVERIFY(!f.w.form.portLent());
}

void TestHostileLine::hallWindowOnStalledServer() {
    // Rows whose bytes left are sent; from the row whose bytes wait on, none is.
    SilentListener silent;
    QVERIFY(silent.port != 0);
    HallFixture f({});
    f.w.form.ComboBox1->setEditText(tcp(silent.port));
    QVERIFY(f.open(longTextSheet(40)));
    QVERIFY(f.run(f.hall->RunButton, 20000));
    const QString status = f.hall->StatusLabel->text();
    QVERIFY2(status.contains(QLatin1String("still queued after 3 s: the server takes nothing")),
             qPrintable(status));
    int firstNotSent = 0;
    for (int row = 2; row <= 41; ++row) {
        const QString result = f.result(row);
        if (result == QStringLiteral("未发送") && firstNotSent == 0) firstNotSent = row;
        QVERIFY2(result == (firstNotSent ? QStringLiteral("未发送") : QStringLiteral("已发送")),
                 qPrintable(QString::number(row) + result));
    }
    QVERIFY(firstNotSent > 2);
}

void TestHostileLine::hallWindowStopsOnStalledServer() {
    // A stop while the frames wait for a server that takes nothing ends the
    // run at once, not after the drain's 3 s.
    SilentListener silent;
    QVERIFY(silent.port != 0);
    HallFixture f({});
    f.w.form.ComboBox1->setEditText(tcp(silent.port));
    QVERIFY(f.open(longTextSheet(40)));
    QSignalSpy finished(f.hall, &THallWindow::runFinished);
    QElapsedTimer stopped;
    // The rows before the stall go at once; 300 ms later the run waits in
    // the drain, which alone would end about 2.7 s later.
    connect(
        f.hall, &THallWindow::rowDone, f.hall,
        [&] {
            QTimer::singleShot(300, f.hall, [&] {
                TestWindow::click(f.hall->StopButton);
                stopped.start();
            });
        },
        Qt::SingleShotConnection);
    TestWindow::click(f.hall->RunButton);
    QVERIFY(finished.wait(20000));
    qInfo("the run ended %lld ms after the stop", stopped.elapsed());
    QCOMPARE(f.result(2), QStringLiteral("已发送")); // the rows before the stall left
    QVERIFY2(stopped.elapsed() < 1500, qPrintable(QString::number(stopped.elapsed())));
    QVERIFY2(f.hall->StatusLabel->text().contains(operatorStop().words),
             qPrintable(f.hall->StatusLabel->text()));
    QCOMPARE(f.result(41), QStringLiteral("未发送"));
}

void TestHostileLine::hallWindowIgnoresReplayedAnswer() {
    // The server replays the screen's old answer on connecting and then is
    // silent: an answer that came before the frame confirms nothing.
    ScriptedServer server;
    server.onConnect = [](QTcpSocket& s) {
        s.write(QByteArray::fromHex("A0 32 B0 00 00 00 00 00 07"));
    };
    HallFixture f({});
    f.w.form.ComboBox1->setEditText(server.port());
    QVERIFY(f.open("address,new-address\n1,7\n"));
    f.quick(1, 400);
    QVERIFY(f.run(f.hall->RunButton));
    QCOMPARE(f.result(2), QStringLiteral("无应答"));
    QVERIFY(!server.received.isEmpty()); // the frames did go
}

QTEST_MAIN(TestHostileLine)
#include "tst_hostileline.moc"
