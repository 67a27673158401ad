#pragma once
// A real ser2net on loopback in front of a device, for the network line tests:
// free ports, the server itself, and what the simulated screens took in.

#include "sim/line.h"
#include "sim/simulator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace winscreen::test {

// Ports on loopback that nothing listens on (just now), all different.
inline QList<quint16> freePorts(int count) {
    std::vector<std::unique_ptr<QTcpServer>> probes;
    QList<quint16> ports;
    for (int i = 0; i < count; ++i) {
        probes.push_back(std::make_unique<QTcpServer>());
        probes.back()->listen(QHostAddress::LocalHost, 0);
        ports << probes.back()->serverPort();
    }
    return ports;
}
inline quint16 freePort() {
    return freePorts(1).front();
}

// ser2net on loopback with a raw and an RFC 2217 accepter, in front of a device.
class Ser2net {
public:
    bool start(const QString& device) {
        const QString program = QStandardPaths::findExecutable(
            QStringLiteral("ser2net"),
            {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/sbin")});
        if (program.isEmpty()) {
            m_error = QStringLiteral("ser2net is missing (scripts/install-deps.sh installs it)");
            return false;
        }
        const QList<quint16> ports = freePorts(2);
        rawPort = ports[0];
        rfcPort = ports[1];
        const QByteArray config = QStringLiteral("connection: &raw\n"
                                                 "  accepter: tcp,127.0.0.1,%1\n"
                                                 "  connector: serialdev,%3,9600n81,local\n"
                                                 "connection: &rfc\n"
                                                 "  accepter: telnet(rfc2217),tcp,127.0.0.1,%2\n"
                                                 "  connector: serialdev,%3,9600n81,local\n")
                                      .arg(rawPort)
                                      .arg(rfcPort)
                                      .arg(device)
                                      .toUtf8();
        QFile f(m_dir.filePath(QStringLiteral("s2n.yaml")));
        if (!f.open(QIODevice::WriteOnly) || f.write(config) != config.size()) return false;
        f.close();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, {QStringLiteral("-n"), QStringLiteral("-d"), QStringLiteral("-c"),
                                  f.fileName()});
        if (!m_process.waitForStarted(5000)) {
            m_error = m_process.errorString();
            return false;
        }
        // Ready when both accepters listen. (A connection to find out would
        // open the device, and ser2net turns the next client away while it
        // closes it again.)
        const bool up =
            QTest::qWaitFor([&] { return listening(rawPort) && listening(rfcPort); }, 10000);
        if (!up)
            m_error =
                QStringLiteral("ser2net did not listen: ") + QString::fromUtf8(m_process.readAll());
        return up;
    }
    void stop() {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    ~Ser2net() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QString error() const { return m_error; }
    // What ser2net said so far (-d: its debug lines), for a failure's message.
    QString output() { return QString::fromUtf8(m_process.readAll()); }
    // Whether ser2net holds no device open: it opens one for each client and
    // turns the next client away ("Port's device already in use") until it
    // has closed it again.
    bool holdsNoDevice() const {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(m_process.processId()));
        for (const QFileInfo& fd :
             fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
            if (fd.symLinkTarget().startsWith(QLatin1String("/dev/pts/"))) return false;
        return true;
    }
    bool waitUntilIdle() {
        return QTest::qWaitFor([&] { return holdsNoDevice(); }, 10000);
    }
    QString raw() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(rawPort); }
    QString rfc2217() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(rfcPort); }
    quint16 rawPort = 0, rfcPort = 0;

private:
    // Whether a socket listens on the port of 127.0.0.1, from the kernel's table.
    static bool listening(quint16 port) {
        QFile table(QStringLiteral("/proc/net/tcp"));
        if (!table.open(QIODevice::ReadOnly)) return false;
        const QByteArray local =
            "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
        for (const QByteArray& line : table.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 3 && fields[1] == local && fields[3] == "0A") return true;
        }
        return false;
    }
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_error;
};

// The hex of the frames the simulated screens took in, one a frame (a stray
// 00 of the warm-up left out).
inline QStringList framesIn(const sim::ScreenSimulator& sim) {
    QStringList frames;
    for (const QString& line : sim.log()) {
        const qsizetype in = line.indexOf(QLatin1String("IN   "));
        const QString hex =
            in >= 0 ? line.mid(in + 5).section(QLatin1String("  |"), 0, 0).trimmed() : QString();
        if (!hex.isEmpty() && hex != QLatin1String("00")) frames << hex;
    }
    return frames;
}

// ser2net in front of the hall, and warmed up: just after it starts it can
// take a connection and lose what a client sends and closes at once, so a
// stray zero byte goes through each accepter until the screens' end has it.
inline bool startServer(Ser2net& server, const sim::SimLine& line,
                        const sim::ScreenSimulator& sim) {
    if (!server.start(line.portPath())) return false;
    const auto strays = [&] { return sim.log().filter(QStringLiteral("IN   00  |")).size(); };
    for (const quint16 port : {server.rawPort, server.rfcPort}) {
        const qsizetype before = strays();
        const bool through = QTest::qWaitFor(
            [&] {
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, port);
                if (s.waitForConnected(1000)) {
                    s.write(QByteArray(1, '\0'));
                    s.waitForBytesWritten(1000);
                    QTest::qWait(150);
                    s.disconnectFromHost();
                }
                return QTest::qWaitFor([&] { return strays() > before; }, 300);
            },
            10000);
        if (!through) return false;
    }
    // The warm-up's connections are over when ser2net has let the device go.
    return server.waitUntilIdle();
}

} // namespace winscreen::test
