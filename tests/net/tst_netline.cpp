// Network serial servers: the Telnet codec on its own, then the tool through a
// real ser2net (raw TCP and RFC 2217) in front of a simulated screen, the
// simulator's own TCP line, and the window on a tcp:// port.

#include "serial/directport.h"
#include "serial/telnet.h"
#include "serial/transport.h"
#include "sim/line.h"
#include "sim/simulator.h"
#include "support/ctlrun.h"
#include "support/hall.h"
#include "support/ser2net.h"
#include "support/testwindow.h"

#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace winscreen;
using namespace winscreen::test;

namespace {

// Values come in as ints so that a test can write 0xFF in a braced list; a list of char would
// reject it as narrowing where char is signed. Each value is cut to its low eight bits.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

// What a dry run prints: the hex of each frame, a line each.
QStringList dryRun(const QStringList& arguments, const QString& folder = {}) {
    // The exit status is not looked at here: a dry run that fails and prints nothing comes back as
    // an empty list, so callers check the list's size before relying on it.
    const CtlRun r = winscreenctl(arguments + QStringList{QStringLiteral("--dry-run")}, folder);
    // Skipping empty parts drops the piece after the last newline, so the list's size is the
    // number of frames.
    return r.out.split(u'\n', Qt::SkipEmptyParts);
}

// Sends with winscreenctl through the server until the simulated screens
// have taken something in (three tries at most), and says what each try
// printed. An unanswered frame is "sent" once the server has read it; ser2net
// can still drop what it read, silently and with an orderly close, when the
// connection comes while it is letting the previous one go (seen on a busy
// machine). No client can tell; the test then sends again, and every frame
// that does arrive must be the expected one.
struct SentThrough {
    // True once at least one frame is in the simulator's list. It stays false when the tool
    // failed, when nothing came within the wait, or when the server did not become idle for
    // another try.
    bool arrived = false;
    // Collected for the failure message of the caller's QVERIFY2; the tests do not compare it.
    QString said;
};
// Needs a simulator that has not received a frame yet: arrival means a list of frames that is not
// empty, so an earlier frame would count as this one's. Which frames arrived is left for the
// caller to compare.
SentThrough sendUntilTakenIn(const QStringList& arguments, Ser2net& server,
                             const sim::ScreenSimulator& sim) {
    SentThrough sent;
    for (int attempt = 1; attempt <= 3 && !sent.arrived; ++attempt) {
        const CtlRun r = winscreenctl(arguments);
        sent.said +=
            QStringLiteral("try %1: status %2\n%3%4").arg(attempt).arg(r.status).arg(r.err, r.out);
        // A tool that reports failure is not tried again, since the retry is there for frames
        // reported as sent and then lost. The caller sees arrived still false and shows what the
        // tool printed.
        if (r.status != 0) return sent;
        // The simulator lives in this process, so the wait has to keep the event loop turning for
        // it to take bytes from its line; a plain sleep would not do.
        sent.arrived = QTest::qWaitFor([&] { return !framesIn(sim).isEmpty(); }, 5000);
        // Another try made while the server is still releasing the last connection could lose its
        // frame in the same way, so the loop waits for idle first and gives up if idle does not
        // come.
        if (!sent.arrived && !server.waitUntilIdle()) break;
    }
    sent.said += server.output() + sim.log().join(u'\n');
    return sent;
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data fills the rows
// for the slot of the same name without it. The slots up to addresses() check pure functions and
// the decoder; the later ones open real connections, so they depend on local ports, timing and, in
// several cases, ser2net.
class TestNetLine : public QObject {
    Q_OBJECT
private slots:
    void escapesFf();
    void decodes_data();
    void decodes();
    void decodesInAnyPieces();
    void lineSettingsOnTheWire();
    void addresses_data();
    void addresses();

    void sendThroughServer_data();
    void sendThroughServer();
    void setConfirmedThroughServer_data();
    void setConfirmedThroughServer();
    void glyphWithFfThroughRfc2217();
    void refusedConnection_data();
    void refusedConnection();
    void serverStoppedMidRun();
    void simulatorListens();
    void sheetOnTwoNetworkLines();
    void windowOnTcpPort();
    void directPortOverTcp();
};

// Every 0xFF in the data is doubled and other bytes, 0x00 included, pass unchanged: five bytes
// with three 0xFF become eight. Empty input gives empty output, with no stray marker.
void TestNetLine::escapesFf() {
    QCOMPARE(telnet::escaped(bytes({0x55, 0xFF, 0x00, 0xFF, 0xFF})),
             bytes({0x55, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
    QCOMPARE(telnet::escaped(QByteArray()), QByteArray());
}

// Each row gives the bytes from the server, the data that must be left, the bytes the decoder
// wants sent back, and the COM-PORT state afterwards. In the input 0xFF opens a command: FB is
// WILL, FC WONT, FD DO, FE DONT, FA opens a subnegotiation and F0 closes it.
void TestNetLine::decodes_data() {
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("answers");
    QTest::addColumn<int>("comPort");
    // The states travel as int because the column is an int, which needs no metatype for the enum.
    // A decoder starts in Asked, so rows that do not touch option 44 expect that state unchanged.
    const int asked = int(telnet::ComPortState::Asked),
              accepted = int(telnet::ComPortState::Accepted),
              refused = int(telnet::ComPortState::Refused);
    QTest::newRow("plain data") << bytes({0xA0, 0x32, 0xB0}) << bytes({0xA0, 0x32, 0xB0})
                                << QByteArray() << asked;
    QTest::newRow("escaped 0xFF") << bytes({0x01, 0xFF, 0xFF, 0x02}) << bytes({0x01, 0xFF, 0x02})
                                  << QByteArray() << asked;
    // DO 44 is the server's reply to the offer already made, so it changes the state and gives no
    // answer. Answering an acknowledgement could set both ends replying to each other without end.
    QTest::newRow("DO COM-PORT accepted, no answer needed")
        << bytes({0xFF, 0xFD, 44, 0x41}) << bytes({0x41}) << QByteArray() << accepted;
    QTest::newRow("DONT COM-PORT: the offer withdrawn")
        << bytes({0xFF, 0xFE, 44}) << QByteArray() << bytes({0xFF, 0xFC, 44}) << refused;
    QTest::newRow("WILL ECHO refused: the tool's frames must not come back")
        << bytes({0xFF, 0xFB, 1}) << QByteArray() << bytes({0xFF, 0xFE, 1}) << asked;
    // The decoder has to remember its refusal: the second WILL ECHO changes nothing, so it gets no
    // second DONT.
    QTest::newRow("WILL ECHO twice answered once")
        << bytes({0xFF, 0xFB, 1, 0xFF, 0xFB, 1}) << QByteArray() << bytes({0xFF, 0xFE, 1}) << asked;
    QTest::newRow("DO of an unknown option refused")
        << bytes({0xFF, 0xFD, 24}) << QByteArray() << bytes({0xFF, 0xFC, 24}) << asked;
    QTest::newRow("WILL BINARY taken silently")
        << bytes({0xFF, 0xFB, 0}) << QByteArray() << QByteArray() << asked;
    // Inside the subnegotiation FF FF is one data byte, so in FF FF FF F0 the first two belong
    // together and the third opens the end mark. Pairing them differently would miss the end and
    // swallow the 0x20 that follows.
    QTest::newRow("COM-PORT reply skipped, 0xFF inside")
        << bytes({0x10, 0xFF, 0xFA, 44, 101, 0x00, 0x00, 0x25, 0xFF, 0xFF, 0xFF, 0xF0, 0x20})
        << bytes({0x10, 0x20}) << QByteArray() << asked;
    QTest::newRow("modem-state notification skipped")
        << bytes({0xFF, 0xFA, 44, 107, 0x30, 0xFF, 0xF0, 0x07}) << bytes({0x07}) << QByteArray()
        << asked;
    // The 500 filler bytes hold no 0xFF, so the end mark is the first command after the opening.
    // However little of the content a decoder keeps, it must go on skipping until that mark;
    // stopping early would leak filler into the screen's data.
    QByteArray longSub = bytes({0xFF, 0xFA, 44});
    longSub += QByteArray(500, 'x');
    longSub += bytes({0xFF, 0xF0, 0x55});
    QTest::newRow("overlong subnegotiation skipped whole")
        << longSub << bytes({0x55}) << QByteArray() << asked;
    QTest::newRow("NOP and GA ignored") << bytes({0xFF, 0xF1, 0x31, 0xFF, 0xF9, 0x32})
                                        << bytes({0x31, 0x32}) << QByteArray() << asked;
}

// Every row gets a new decoder, since its state carries over from one call to the next. Comparing
// hex text makes a failure show the bytes in readable form.
void TestNetLine::decodes() {
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, answers);
    QFETCH(int, comPort);
    telnet::Decoder decoder;
    QByteArray sent;
    QCOMPARE(decoder.decode(in, sent).toHex(' '), data.toHex(' '));
    QCOMPARE(sent.toHex(' '), answers.toHex(' '));
    QCOMPARE(int(decoder.comPort()), comPort);
}

// The decoder must hold a half-read command between calls. A cut at 2, for example, falls between
// the two bytes of the escaped 0xFF: the first call can give out only A0, and the FF comes from
// the second.
void TestNetLine::decodesInAnyPieces() {
    // A reply with an escaped 0xFF, a notification and an option in the
    // middle, cut at every point into two deliveries.
    const QByteArray stream = bytes(
        {0xA0, 0xFF, 0xFF, 0xFF, 0xFA, 44, 106, 0x60, 0xFF, 0xF0, 0x32, 0xFF, 0xFD, 44, 0xB0});
    const QByteArray want = bytes({0xA0, 0xFF, 0x32, 0xB0});
    // The stream has 15 bytes, so cuts 0 to 15 make 16 cases; the first and the last hand over an
    // empty piece, which must change nothing.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        telnet::Decoder decoder;
        QByteArray answers;
        QByteArray got = decoder.decode(stream.left(cut), answers);
        got += decoder.decode(stream.mid(cut), answers);
        QVERIFY2(
            got == want,
            qPrintable(
                QStringLiteral("cut at %1: %2").arg(cut).arg(QString::fromLatin1(got.toHex(' ')))));
        // Whatever the cut, DO 44 must be recognised and the one COM-PORT subnegotiation counted
        // once, not once for each piece it came in.
        QCOMPARE(decoder.comPort(), telnet::ComPortState::Accepted);
        QCOMPARE(decoder.comPortReplies(), 1);
    }
}

// Four subnegotiations are expected in a fixed order: rate, data bits, parity, stop bits, each
// with its own end mark. In the second case the rate's last byte is doubled, so the wire shows ff
// ff ff f0: one data byte, then the end.
void TestNetLine::lineSettingsOnTheWire() {
    // 9600 baud (00 00 25 80), 8 data bits, no parity (1), one stop bit (1).
    QCOMPARE(
        telnet::lineSettings(9600, QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop)
            .toHex(' '),
        QByteArray("ff fa 2c 01 00 00 25 80 ff f0 ff fa 2c 02 08 ff f0 ff fa 2c 03 01 ff f0 ff fa "
                   "2c 04 01 ff f0"));
    // A rate with an 0xFF byte is escaped inside the subnegotiation; even parity is 3, two stop
    // bits 2.
    QCOMPARE(telnet::lineSettings(0xFF, QSerialPort::Data7, QSerialPort::EvenParity,
                                  QSerialPort::TwoStop)
                 .toHex(' '),
             QByteArray("ff fa 2c 01 00 00 00 ff ff ff f0 ff fa 2c 02 07 ff f0 ff fa 2c 03 03 ff "
                        "f0 ff fa 2c 04 02 ff f0"));
}

void TestNetLine::addresses_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("device") << "/dev/ttyUSB0" << int(LineKind::Device) << "" << 0;
    QTest::newRow("raw") << "tcp://192.168.1.20:4001" << int(LineKind::RawTcp) << "192.168.1.20"
                         << 4001;
    QTest::newRow("rfc2217 by name")
        << "rfc2217://hall-3.local:2217" << int(LineKind::Rfc2217) << "hall-3.local" << 2217;
    QTest::newRow("scheme in capitals")
        << "TCP://10.0.0.1:23" << int(LineKind::RawTcp) << "10.0.0.1" << 23;
    QTest::newRow("ipv6 in brackets")
        << "tcp://[::1]:4001" << int(LineKind::RawTcp) << "::1" << 4001;
    // Without brackets nothing shows where the address ends and the port begins, so the name is
    // rejected instead of being split at the last colon.
    QTest::newRow("ipv6 without brackets") << "tcp://::1:4001" << int(LineKind::RawTcp) << "" << 0;
    QTest::newRow("no port") << "tcp://host" << int(LineKind::RawTcp) << "" << 0;
    QTest::newRow("port 0") << "tcp://host:0" << int(LineKind::RawTcp) << "" << 0;
    // One above 65535, the largest port that fits in 16 bits.
    QTest::newRow("port too large") << "tcp://host:65536" << int(LineKind::RawTcp) << "" << 0;
    QTest::newRow("no host") << "rfc2217://:4001" << int(LineKind::Rfc2217) << "" << 0;
    QTest::newRow("a path after it") << "tcp://host/x:4001" << int(LineKind::RawTcp) << "" << 0;
}

// The kind is checked for every name, the host and port only where an address was found. A device
// path must give no network address either.
void TestNetLine::addresses() {
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, host);
    QFETCH(int, port);
    QCOMPARE(int(lineKindOf(name)), kind);
    const std::optional<NetworkAddress> address = networkAddressOf(name);
    QCOMPARE(address.has_value(), !host.isEmpty());
    if (address) {
        QCOMPARE(address->host, host);
        QCOMPARE(int(address->port), port);
    }
}

namespace {
// Shared by the tests that must hold for both protocols; each fetches the flag and picks the
// server's address, or the scheme, from it.
void addServerKinds() {
    QTest::addColumn<bool>("rfc2217");
    QTest::newRow("raw TCP") << false;
    QTest::newRow("RFC 2217") << true;
}
} // namespace

void TestNetLine::sendThroughServer_data() {
    addServerKinds();
}

// What should arrive is taken from a dry run of the same arguments, so this tests the way through
// the server and not the encoding of the frame itself.
void TestNetLine::sendThroughServer() {
    QFETCH(bool, rfc2217);
    // The hall is declared before the server, so the server is destroyed first and does not
    // outlive the line it was started on. The other tests that use both keep this order.
    SimulatedHall hall(1);
    Ser2net server;
    QVERIFY2(startServer(server, hall.line, hall.sim),
             qPrintable(server.error() + server.output()));
    const QStringList send = {
        QStringLiteral("send"),    QStringLiteral("--address"),    QStringLiteral("1"),
        QStringLiteral("--line"),  QStringLiteral("upper-stored"), QStringLiteral("--text"),
        QStringLiteral("请A001号")};
    const QStringList expected = dryRun(send);
    QCOMPARE(expected.size(), 1);
    const SentThrough sent = sendUntilTakenIn(
        send + QStringList{QStringLiteral("--port"), rfc2217 ? server.rfc2217() : server.raw()},
        server, hall.sim);
    QVERIFY2(sent.arrived, qPrintable(sent.said));
    // The whole list is compared, so an additional or altered frame fails the test as much as a
    // missing one.
    QCOMPARE(framesIn(hall.sim), expected);
}

void TestNetLine::setConfirmedThroughServer_data() {
    addServerKinds();
}

// Unlike a plain send, this is run once without retries: the tool reports "confirmed" after a
// reply, so the test covers the way back through the server too. The simulated screen's own
// address is then checked, independently of what the tool printed.
void TestNetLine::setConfirmedThroughServer() {
    QFETCH(bool, rfc2217);
    SimulatedHall hall(1);
    Ser2net server;
    QVERIFY2(startServer(server, hall.line, hall.sim),
             qPrintable(server.error() + server.output()));
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("traffic.log"));
    const CtlRun r = winscreenctl(
        {QStringLiteral("set"), QStringLiteral("--port"), rfc2217 ? server.rfc2217() : server.raw(),
         QStringLiteral("--address"), QStringLiteral("1"), QStringLiteral("--new-address"),
         QStringLiteral("7"), QStringLiteral("--log"), log});
    QVERIFY2(r.status == 0, qPrintable(r.err + r.out));
    QVERIFY2(r.out.startsWith(QLatin1String("confirmed: the screen at 1 is now at 7")),
             qPrintable(r.out));
    QCOMPARE(hall.sim.screens().front().address, 7);
    // The log says what the line is and who sets its speed.
    const QString traffic = QString::fromUtf8(readFile(log));
    QVERIFY2(traffic.contains(
                 rfc2217 ? QStringLiteral("RFC 2217; the server set 9600 8N1")
                         : QStringLiteral("raw TCP; the line's speed and parity are the server's")),
             qPrintable(traffic));
}

// The glyph's pattern carries 0xFF bytes, which RFC 2217 must double on the way out and the server
// must undouble. A missing or repeated escape would change the frames that reach the screen.
void TestNetLine::glyphWithFfThroughRfc2217() {
    QTemporaryDir dir;
    // The glyph files are made once, then read by both the dry run and the real send, so the two
    // work from the same pattern.
    const CtlRun made = winscreenctl(
        {QStringLiteral("glyphs"), QStringLiteral("--out"), dir.filePath(QStringLiteral("g")),
         QStringLiteral("--from"), QStringLiteral("88"), QStringLiteral("--to"),
         QStringLiteral("88"), QStringLiteral("--kinds"), QStringLiteral("3")});
    QVERIFY2(made.status == 0, qPrintable(made.err));
    const QStringList glyph = {
        QStringLiteral("glyph"),    QStringLiteral("--address"), QStringLiteral("1"),
        QStringLiteral("--window"), QStringLiteral("88"),        QStringLiteral("--kind"),
        QStringLiteral("3"),        QStringLiteral("--folder"),  dir.filePath(QStringLiteral("g"))};
    const QStringList expected = dryRun(glyph);
    // An empty dry run would leave nothing to compare with, so it stops here before a server is
    // started.
    QVERIFY(!expected.isEmpty());
    // The square frame's top and bottom rows are whole bytes of lit dots.
    QVERIFY2(expected.join(u' ').count(QLatin1String("FF")) >= 8, qPrintable(expected.join(u'\n')));
    SimulatedHall hall(1);
    Ser2net server;
    QVERIFY2(startServer(server, hall.line, hall.sim),
             qPrintable(server.error() + server.output()));
    const SentThrough sent = sendUntilTakenIn(
        glyph + QStringList{QStringLiteral("--port"), server.rfc2217()}, server, hall.sim);
    QVERIFY2(sent.arrived, qPrintable(sent.said));
    QCOMPARE(framesIn(hall.sim).join(u' '), expected.join(u' '));
    QCOMPARE(hall.sim.screens().front().windowNumber, 88);
}

void TestNetLine::refusedConnection_data() {
    addServerKinds();
}

// On the loopback address a port without a listener refuses at once. The limit of five seconds
// therefore shows that the tool reports the refusal directly instead of waiting for a timeout.
void TestNetLine::refusedConnection() {
    QFETCH(bool, rfc2217);
    const QString port = QStringLiteral("%1://127.0.0.1:%2")
                             .arg(QLatin1String(rfc2217 ? "rfc2217" : "tcp"))
                             .arg(freePort());
    const CtlRun r = winscreenctl({QStringLiteral("set"), QStringLiteral("--port"), port,
                                   QStringLiteral("--address"), QStringLiteral("1")});
    // Failing to open the port exits with 2; losing it during a run exits with 4, as
    // serverStoppedMidRun() checks.
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(port + QStringLiteral(": connection refused")), qPrintable(r.err));
    QVERIFY2(r.ms < 5000, qPrintable(QString::number(r.ms)));
}

void TestNetLine::serverStoppedMidRun() {
    // The screen never answers; the server goes away while the tool waits.
    sim::LineFaults silent;
    // Replies are dropped at 100 percent, yet the simulator still lists the frame it received, and
    // that is what tells the test when to stop the server.
    silent.dropPercent = 100;
    silent.seed = 1;
    SimulatedHall hall(1, silent);
    Ser2net server;
    QVERIFY2(startServer(server, hall.line, hall.sim),
             qPrintable(server.error() + server.output()));
    // The reply timeout is 5000 ms and the run must end in less, so the tool has to leave because
    // of the lost connection and not because its wait ran out. If the frame does not reach the
    // hall, the server keeps running and the status check fails.
    const CtlRun r =
        winscreenctl({QStringLiteral("set"), QStringLiteral("--port"), server.rfc2217(),
                      QStringLiteral("--address"), QStringLiteral("1"), QStringLiteral("--timeout"),
                      QStringLiteral("5000")},
                     {}, [&](QProcess&) {
                         // Stopped once the frame has reached the hall: the tool is waiting.
                         if (QTest::qWaitFor([&] { return !framesIn(hall.sim).isEmpty(); }, 5000))
                             server.stop();
                     });
    QCOMPARE(r.status, 4);
    QVERIFY2(r.err.contains(QStringLiteral("port %1 lost").arg(server.rfc2217())),
             qPrintable(r.err));
    QVERIFY2(r.ms < 5000, qPrintable(QString::number(r.ms)));
}

// Port 0 lets the system choose a free port, and portPath() then gives the real number. The
// simulator accepts one tool at a time, which the second socket tries out while the first tool is
// still running.
void TestNetLine::simulatorListens() {
    // The simulator's own raw TCP line, on a free port it names; a second
    // tool is turned away while the first is connected.
    sim::TcpLine line(QStringLiteral("127.0.0.1"), 0);
    QVERIFY2(line.isOpen(), qPrintable(line.errorString()));
    QVERIFY(line.portPath().startsWith(QLatin1String("tcp://127.0.0.1:")));
    sim::ScreenSimulator sim(&line, hallOf(1), sim::RadioModule{});
    QTcpSocket other;
    // The callback stores its findings here for checking after the run: a QVERIFY inside the
    // lambda would return from the lambda alone, and the test would carry on.
    bool connected = false, otherClosed = false;
    const CtlRun r = winscreenctl(
        {QStringLiteral("set"), QStringLiteral("--port"), line.portPath(),
         QStringLiteral("--address"), QStringLiteral("1"), QStringLiteral("--new-address"),
         QStringLiteral("3")},
        {}, [&](QProcess&) {
            // The first tool must be connected before the second socket tries, or that socket
            // could take the single place and the tool would be the one turned away.
            connected = QTest::qWaitFor(
                [&] { return sim.log().join(u'\n').contains(QLatin1String("connection from")); },
                3000);
            other.connectToHost(QHostAddress::LocalHost,
                                quint16(line.portPath().section(u':', -1).toUInt()));
            // A new socket is unconnected as well, but connectToHost() leaves that state at once,
            // so seeing it here means that the attempt has ended.
            otherClosed = QTest::qWaitFor(
                [&] { return other.state() == QAbstractSocket::UnconnectedState; }, 3000);
        });
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(sim.screens().front().address, 3);
    QVERIFY(connected);
    QVERIFY(otherClosed);
    QVERIFY2(sim.log().join(u'\n').contains(QLatin1String("refused: a tool is connected already")),
             qPrintable(sim.log().join(u'\n')));
}

// Both halls have screens at 1 and 2, so a frame sent down the wrong line would still find a
// screen. The four different new addresses show such a mix-up.
void TestNetLine::sheetOnTwoNetworkLines() {
    // Two halls behind two servers (the simulator's TCP lines), one sheet.
    sim::TcpLine lineA(QStringLiteral("127.0.0.1"), 0), lineB(QStringLiteral("127.0.0.1"), 0);
    QVERIFY(lineA.isOpen() && lineB.isOpen());
    sim::ScreenSimulator a(&lineA, hallOf(2), sim::RadioModule{}),
        b(&lineB, hallOf(2), sim::RadioModule{});
    QTemporaryDir dir;
    // Rows alternate between the lines, so the tool must switch port from row to row or group the
    // rows itself. Expected: on A 1 becomes 5 and 2 becomes 7, on B 1 becomes 6 and 2 becomes 8.
    const QByteArray sheet = "port,address,new-address,lower-call\n" + lineA.portPath().toUtf8() +
                             ",1,5,请@X号\n" + lineB.portPath().toUtf8() + ",1,6,请@X号\n" +
                             lineA.portPath().toUtf8() + ",2,7,请@X号\n" +
                             lineB.portPath().toUtf8() + ",2,8,请@X号\n";
    const CtlRun r = runSheet(dir.path(), QStringLiteral("net.csv"), sheet, {}, {});
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    QVERIFY2(
        r.out.contains(QStringLiteral("4 screens: 4 confirmed, 0 sent, 0 no reply, 0 not sent")),
        qPrintable(r.out));
    QCOMPARE(a.screens()[0].address, 5);
    QCOMPARE(a.screens()[1].address, 7);
    QCOMPARE(b.screens()[0].address, 6);
    QCOMPARE(b.screens()[1].address, 8);
}

void TestNetLine::windowOnTcpPort() {
    // The same click through a pseudo-terminal and through a tcp:// port
    // puts the same bytes on the line.
    OpenWindow onPty;
    onPty.w.form.Edit20->setText(QStringLiteral("请A001号"));
    TestWindow::click(onPty.w.form.Button2);
    const QByteArray viaPty = onPty.pty.readUntilQuiet();
    QVERIFY(viaPty.startsWith(bytes({0xA0, 0x90})));

    // Through ser2net to a simulated screen at the window's address.
    sim::PtyLine simLine;
    sim::ScreenState screen;
    // The address must match the one the window sends to, or the simulated screen would not store
    // the text checked below.
    screen.address = 254;
    sim::ScreenSimulator simulated(&simLine, QList<sim::ScreenState>{screen}, sim::RadioModule{});
    Ser2net server;
    QVERIFY2(startServer(server, simLine, simulated), qPrintable(server.error() + server.output()));
    TestWindow w;
    w.openPort(server.raw());
    QCOMPARE(w.form.OpenCom->text(), ClosePortCaption);
    w.form.Edit20->setText(QStringLiteral("请A001号"));
    TestWindow::click(w.form.Button2);
    QVERIFY(QTest::qWaitFor([&] { return !framesIn(simulated).isEmpty(); }, 3000));
    // The captured bytes are put in the form framesIn() uses, upper-case hex with spaces, so the
    // two can be compared as text.
    QCOMPARE(framesIn(simulated), QStringList{QString::fromLatin1(viaPty.toHex(' ').toUpper())});
    // Two bytes for each Chinese character and four for A001 make the eight compared. The literal
    // is split because a hex escape takes in every hex digit after it: \xEB followed directly by
    // A001 would be read as one oversized escape.
    QCOMPARE(simulated.screens().front().stored[0].text.left(8), QByteArray("\xC7\xEB"
                                                                            "A001"
                                                                            "\xBA\xC5"));
    // Checked before the server is stopped, so the single message counted at the end can come only
    // from the lost port.
    QVERIFY(w.nothingShown());
    // The traffic log's window names the line.
    w.form.showTrafficLog();
    auto* line = w.form.findChild<QLabel*>(QStringLiteral("LogLine"));
    QVERIFY(line);
    QVERIFY2(line->text().startsWith(server.raw() + QStringLiteral(": raw TCP")),
             qPrintable(line->text()));
    QVERIFY(!line->isHidden());

    // The server going away is a lost port, as a pulled adapter is.
    server.stop();
    // The button's caption going back to the open one is the sign that the window itself noticed
    // the loss and closed the port; nothing is clicked here.
    QVERIFY(QTest::qWaitFor([&] { return w.form.OpenCom->text() == OpenPortCaption; }, 3000));
    QCOMPARE(w.log.messages.size(), 1);
    QVERIFY2(w.log.messages.front().contains(QStringLiteral("服务器断开连接")),
             qPrintable(w.log.messages.front()));
}

// Server and port share this thread, so each step waits with the event loop running. The test
// plays the server by hand and sees the raw Telnet bytes that ser2net would otherwise take in.
void TestNetLine::directPortOverTcp() {
    // The radio module's direct port on a network line: written whole, read
    // without waiting, and a server that leaves closes it.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    DirectPort port;
    const QString name = QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.serverPort());
    QVERIFY(port.open(name, 9600, u'n', 8, 1).ok());
    QVERIFY(port.isOpen());
    QVERIFY(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 3000));
    // The socket is a child of the server, but this pointer is declared later and so deletes it
    // first; it then leaves its parent's list and is not deleted twice.
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    // The 0xFF is there to test escaping: on the wire the query must read 68 01 FF FF 16.
    const QByteArray query = bytes({0x68, 0x01, 0xFF, 0x16});
    QVERIFY(port.send(query));
    QByteArray got;
    QVERIFY(QTest::qWaitFor(
        [&] {
            // TCP may deliver the greeting, the settings and the query in several pieces, so they
            // are gathered until the escaped query stands at the end.
            got += peer->readAll();
            return got.endsWith(telnet::escaped(query));
        },
        3000));
    // The greeting and the line's settings came first, from the port's own ones.
    QVERIFY(got.startsWith(telnet::greeting()));
    QVERIFY(got.contains(telnet::lineSettings(9600, QSerialPort::Data8, QSerialPort::NoParity,
                                              QSerialPort::OneStop)));
    QCOMPARE(port.inQueueCount(), 0);
    peer->write(bytes({0x30, 0xFF, 0xFF, 0x01}));
    peer->flush();
    // Four bytes were written but three are expected, because the count is of decoded data: FF FF
    // is one byte to the caller.
    QVERIFY(QTest::qWaitFor([&] { return port.inQueueCount() == 3; }, 3000));
    // Asking for 256 bytes returns the three that are there, without waiting for more.
    QCOMPARE(port.read(256), bytes({0x30, 0xFF, 0x01}));
    peer->close();
    QVERIFY(QTest::qWaitFor(
        [&] {
            // Called with its result unused, so that the port is polled before isOpen() is asked
            // on each pass.
            port.inQueueCount();
            return !port.isOpen();
        },
        3000));
    // After the server has left, a send must report failure instead of accepting bytes that have
    // nowhere to go.
    QVERIFY(!port.send(query));
}

// With Qt Widgets in use this creates a QApplication, which the window test needs. The .moc file
// is included below because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestNetLine)
#include "tst_netline.moc"
