// Prints how a fleet fares: a sheet of 1,000 network lines (raw TCP) with 4
// screens on each, every screen answering a parameter frame as the screens in
// the field do (A0 32 B0 00 00 00 00 00 <new address>, 30 ms after the
// frame), run by winscreenctl site with its record. It prints the screens
// confirmed, the time, winscreenctl's peak memory (its largest resident
// size), the rows in the record, and the targets: every screen confirmed in
// 20 s or less, in 250 MB or less.
// Run: build/bench/bench_fleet [lines] [screens-a-line]   (defaults 1000, 4)

#include "support/ctlrun.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

#include <sys/resource.h>

using namespace winscreen;

namespace {

constexpr int FrameSize = 17;
constexpr int ReplyAfterMs = 30;

// One line's server: its screens answer each parameter frame for one of
// their addresses and move to the new address.
class LineServer : public QTcpServer {
public:
    explicit LineServer(int screens) {
        for (int a = 1; a <= screens; ++a)
            m_addresses << a;
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] { read(s, *buffer); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    int moved = 0;

private:
    void read(QTcpSocket* s, QByteArray& in) {
        in += s->readAll();
        for (;;) {
            const qsizetype at = in.indexOf(QByteArray::fromHex("A090"));
            if (at < 0) {
                in = in.right(1);
                return;
            }
            if (in.size() - at < FrameSize) return;
            const QByteArray frame = in.mid(at, FrameSize);
            in.remove(0, at + FrameSize);
            int sum = 0;
            for (int i = 0; i < FrameSize - 1; ++i)
                sum += quint8(frame[i]);
            if (quint8(frame[3]) != 0xB1 || quint8(sum) != quint8(frame[FrameSize - 1])) continue;
            const qsizetype screen = m_addresses.indexOf(quint8(frame[2]));
            if (screen < 0) continue;
            m_addresses[screen] = quint8(frame[6]);
            ++moved;
            QByteArray reply = QByteArray::fromHex("A032B00000000000");
            reply += frame[6];
            QPointer<QTcpSocket> socket(s);
            QTimer::singleShot(ReplyAfterMs, this, [socket, reply] {
                if (socket) socket->write(reply);
            });
        }
    }
    QList<int> m_addresses;
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    const int screens = argc > 2 ? QByteArray(argv[2]).toInt() : 4;
    if (lines < 1 || lines > 2400 || screens < 1 || screens > 4) {
        std::fprintf(stderr, "usage: bench_fleet [lines 1-2400] [screens a line 1-4]\n");
        return 2;
    }
    std::vector<std::unique_ptr<LineServer>> servers;
    QByteArray sheet = "port,address,new-address\n";
    for (int l = 0; l < lines; ++l) {
        servers.push_back(std::make_unique<LineServer>(screens));
        if (!servers.back()->listen(QHostAddress::LocalHost, 0)) {
            std::fprintf(stderr, "bench_fleet: cannot listen: %s\n",
                         qPrintable(servers.back()->errorString()));
            return 1;
        }
        const QByteArray port =
            "tcp://127.0.0.1:" + QByteArray::number(servers.back()->serverPort());
        for (int a = 1; a <= screens; ++a)
            sheet += port + ',' + QByteArray::number(a) + ',' + QByteArray::number(a + 10) + '\n';
    }
    // The record and the results in a folder on the disk the build is on.
    QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/fleet-XXXXXX"));
    const test::CtlRun r =
        test::runSheet(dir.path(), QStringLiteral("fleet.csv"), sheet, QString(),
                       {QStringLiteral("--record"), QStringLiteral("record.sqlite")});
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const double peakMb = double(usage.ru_maxrss) / 1024.0;
    int moved = 0;
    for (const auto& s : servers)
        moved += s->moved;
    const QRegularExpressionMatch counts =
        QRegularExpression(QStringLiteral("(\\d+) screens: (\\d+) confirmed")).match(r.out);
    const int confirmed = counts.hasMatch() ? counts.captured(2).toInt() : 0;
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {dir.filePath(QStringLiteral("record.sqlite")),
                  QStringLiteral("SELECT count(*) FROM rows WHERE result='confirmed'")});
    sqlite.waitForFinished(30000);
    const QByteArray recorded = sqlite.readAllStandardOutput().trimmed();
    const double seconds = double(r.ms) / 1000.0;
    std::printf("fleet: %d network lines x %d screens, each answering %d ms after its frame\n"
                "  %d/%d confirmed (the servers moved %d), exit %d\n"
                "  %.1f s (target 20 s or less): %s\n"
                "  winscreenctl's peak resident memory %.0f MB (target 250 MB or less): %s\n"
                "  rows confirmed in the record: %s\n",
                lines, screens, ReplyAfterMs, confirmed, lines * screens, moved, r.status, seconds,
                seconds <= 20.0 ? "met" : "MISSED", peakMb, peakMb <= 250.0 ? "met" : "MISSED",
                recorded.constData());
    if (r.status != 0) std::fprintf(stderr, "%s", qPrintable(r.err.left(2000)));
    return 0;
}
