// The network line's layers over a socket pair: the socket transport carries
// the raw protocol's bytes as they are, and under Telnet with the COM-PORT
// option the filter greets, asks for the line's settings, escapes the data
// and reads the server's answers. The other end of the pair answers as an
// RFC 2217 server does, byte by byte, written here from the RFC's framing.

#include "serial/netaddress.h"
#include "serial/transport.h"

#include <QHostAddress>
#include <QSocketNotifier>
#include <QTest>

#include <cerrno>
#include <functional>
#include <initializer_list>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace winscreen;
using namespace Qt::StringLiterals;

namespace tcptest {

constexpr char Iac = char(0xFF);
constexpr char Will = char(0xFB);
constexpr char Do = char(0xFD);
constexpr char Dont = char(0xFE);
constexpr char Sb = char(0xFA);
constexpr char Se = char(0xF0);
constexpr char ComPort = char(44);

QByteArray bytes(std::initializer_list<char> list) {
    return QByteArray(list.begin(), qsizetype(list.size()));
}

// The server's end of the pair: what it has read, and a script that answers.
class ServerEnd : public QObject {
public:
    explicit ServerEnd(int fd)
        : m_fd(fd) {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] {
            char b[4096];
            const ssize_t n = ::read(m_fd, b, sizeof b);
            if (n <= 0) {
                m_notifier.setEnabled(false);
                return;
            }
            in.append(b, n);
            if (script) script(*this);
        });
    }
    ~ServerEnd() override { closeEnd(); }
    bool write(const QByteArray& bytes) {
        return ::write(m_fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }
    void closeEnd() {
        m_notifier.setEnabled(false);
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

    QByteArray in;
    std::function<void(ServerEnd&)> script;

private:
    int m_fd;
    QSocketNotifier m_notifier{m_fd, QSocketNotifier::Read};
};

// A COM-PORT answer: the client's command plus 100, its value.
QByteArray answer(quint8 command, const QByteArray& value) {
    return bytes({Iac, Sb, ComPort, char(command + 100)}) + value + bytes({Iac, Se});
}

// An RFC 2217 server that takes the option and sets what it is asked.
void acceptingServer(ServerEnd& s) {
    if (s.in.contains(bytes({Iac, Will, ComPort})) && !s.in.contains("<accepted>")) {
        s.in += "<accepted>";
        s.write(bytes({Iac, Do, ComPort}));
    }
    if (s.in.contains(bytes({Iac, Sb, ComPort, char(4)})) && !s.in.contains("<set>")) {
        s.in += "<set>";
        s.write(answer(1, QByteArray::fromHex("00002580")) + answer(2, "\x08") + answer(3, "\x01") +
                answer(4, "\x01"));
    }
}

} // namespace tcptest

using namespace tcptest;

class TestTcpTransport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void telnetNegotiatesAndEscapes();
    void addressesAsQtReadsThem_data();
    void addressesAsQtReadsThem();
    void telnetRefused();
    void rawCarriesBytesAsTheyAre();
    void serverGoneWhileOpening();

private:
    AdoptedLine adopt(TcpProtocol protocol) {
        return adoptConnection(m_pair[0], protocol, QStringLiteral("rfc2217://pair:1"),
                               LineParams{});
    }
    int m_pair[2] = {-1, -1};
    std::unique_ptr<ServerEnd> m_server;
};

void TestTcpTransport::init() {
    QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_pair) == 0);
    m_server = std::make_unique<ServerEnd>(m_pair[1]);
}

void TestTcpTransport::cleanup() {
    m_server.reset();
}

void TestTcpTransport::telnetNegotiatesAndEscapes() {
    m_server->script = acceptingServer;
    const AdoptedLine line = adopt(TcpProtocol::Telnet);
    QVERIFY2(line.opened.ok(), qPrintable(line.opened.detail));
    // The greeting, then the four settings: 9600 baud, 8 bits, no parity, one stop bit.
    QVERIFY(m_server->in.startsWith(bytes({Iac, Will, char(0)})));
    QVERIFY(m_server->in.contains(bytes({Iac, Sb, ComPort, char(1)}) +
                                  QByteArray::fromHex("00002580") + bytes({Iac, Se})));
    QVERIFY(m_server->in.contains(bytes({Iac, Sb, ComPort, char(3), char(1), Iac, Se})));
    const LineDescription said = line.transport->description();
    QCOMPARE(int(said.kind), int(LineDescription::Kind::Rfc2217Set));
    QCOMPARE(said.serverSet, QStringLiteral("9600 8N1"));
    // The line's 0xFF doubled on the way out, and undoubled on the way in.
    m_server->in.clear();
    m_server->script = {};
    QVERIFY(line.transport->write(QByteArray::fromHex("A0FF01")));
    QTRY_COMPARE(m_server->in, QByteArray::fromHex("A0FFFF01"));
    QTRY_COMPARE(line.transport->drain(1000), 0);
    QVERIFY(m_server->write(QByteArray::fromHex("A032FFFFB0")));
    QTRY_COMPARE(line.transport->bytesAvailable(), 4);
    QCOMPARE(line.transport->read(64), QByteArray::fromHex("A032FFB0"));
    // Held as the serial component holds its port: the modem lines said.
    line.transport->holdAsComponent();
    QTRY_VERIFY(m_server->in.contains(bytes({Iac, Sb, ComPort, char(5)})));
    QCOMPARE(line.transport->close(500).neverLeft, 0);
}

void TestTcpTransport::telnetRefused() {
    // A Telnet server without the option: no settings asked, the line as the server keeps it.
    m_server->script = [](ServerEnd& s) {
        if (s.in.contains(bytes({Iac, Will, ComPort})) && !s.in.contains("<refused>")) {
            s.in += "<refused>";
            s.write(bytes({Iac, Dont, ComPort}));
        }
    };
    const AdoptedLine line = adopt(TcpProtocol::Telnet);
    QVERIFY(line.opened.ok());
    QCOMPARE(int(line.transport->description().kind), int(LineDescription::Kind::TelnetRefused));
    QTest::qWait(50);
    QVERIFY(!m_server->in.contains(bytes({Iac, Sb, ComPort})));
}

void TestTcpTransport::rawCarriesBytesAsTheyAre() {
    const AdoptedLine line = adopt(TcpProtocol::Raw);
    QVERIFY(line.opened.ok());
    QCOMPARE(int(line.transport->description().kind), int(LineDescription::Kind::RawTcp));
    QVERIFY(line.transport->write(QByteArray::fromHex("A0FF01")));
    QTRY_COMPARE(m_server->in,
                 QByteArray::fromHex("A0FF01")); // nothing said first, nothing doubled
    QVERIFY(m_server->write(QByteArray::fromHex("FFFF")));
    QTRY_COMPARE(line.transport->bytesAvailable(), 2);
    QCOMPARE(line.transport->read(64), QByteArray::fromHex("FFFF"));
}

void TestTcpTransport::serverGoneWhileOpening() {
    // A server that hangs up on the greeting: the open fails, saying the server dropped it.
    m_server->script = [](ServerEnd& s) { s.closeEnd(); };
    const AdoptedLine line = adopt(TcpProtocol::Telnet);
    QVERIFY(!line.opened.ok());
    QCOMPARE(int(line.opened.fault), int(PortFault::Dropped));
}

void TestTcpTransport::addressesAsQtReadsThem_data() {
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QString>("key"); // a line's key: "" for no address
    QTest::newRow("IPv4") << u"192.0.2.7"_s << u"192.0.2.7"_s;
    QTest::newRow("IPv6 compressed") << u"2001:DB8:0:0::7"_s << u"2001:db8::7"_s;
    QTest::newRow("loopback v6") << u"::1"_s << u"::1"_s;
    QTest::newRow("IPv4 mapped into IPv6") << u"::ffff:192.0.2.7"_s << u"192.0.2.7"_s;
    QTest::newRow("any v4") << u"0.0.0.0"_s << u"any"_s;
    QTest::newRow("any v6") << u"::"_s << u"any"_s;
    QTest::newRow("scoped by number") << u"fe80::1%2"_s << u"fe80::1%2"_s;
    QTest::newRow("a name") << u"screens.example"_s << QString();
    QTest::newRow("out of range") << u"256.1.1.1"_s << QString();
    QTest::newRow("an empty scope") << u"fe80::1%"_s << QString();
    QTest::newRow("not ASCII") << u"１９２.0.2.7"_s << QString();
}

void TestTcpTransport::addressesAsQtReadsThem() {
    // The window's own address reader against Qt's (QHostAddress, which
    // the window no longer links): the same addresses, written the same way.
    QFETCH(QString, literal);
    QFETCH(QString, key);
    const NetAddress ours(literal);
    const QHostAddress qts(literal);
    QCOMPARE(ours.key(), key);
    if (key.isEmpty()) {
        QVERIFY(ours.isNull());
        return;
    }
    QVERIFY(!qts.isNull());
    QCOMPARE(ours.toString(), qts.toString());
    QCOMPARE(ours.isIPv6(), qts.protocol() == QAbstractSocket::IPv6Protocol);
    // As a socket address: the one Qt's address makes.
    sockaddr_storage socket{};
    const unsigned size = ours.toSocketAddress(4001, &socket);
    QVERIFY(size > 0);
    QCOMPARE(NetAddress::fromSocketAddress(reinterpret_cast<sockaddr*>(&socket)), ours);
    QCOMPARE(QHostAddress(reinterpret_cast<sockaddr*>(&socket)), qts);
    QCOMPARE(ntohs(reinterpret_cast<sockaddr_in*>(&socket)->sin_port), 4001);
}

QTEST_GUILESS_MAIN(TestTcpTransport)
#include "tst_tcptransport.moc"
