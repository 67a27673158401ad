// Prints what a raw-TCP flood does to the window: a server on loopback sends
// 10 MB/s into the window's open tcp:// port for a few seconds while key
// presses are posted to a field every 50 ms, as an operator's typing.
//  - input: from posting a key press to the field handling it (median, 90th
//    percentile, max), before and during the flood;
//  - memory: resident size with the port open and idle, and the highest seen
//    during the flood (sampled every 20 ms from another thread);
//  - bytes: sent by the server, handed to the window, told as dropped.
// The traffic log's window ("通讯记录") is open, as an operator watching a
// line has it.
// Run: build/bench/bench_flood [SECONDS] [MB/s]   (offscreen unless told otherwise)

#include "app/form1.h"
#include "support/procstatus.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace winscreen;

namespace {

long long residentKiB() {
    return winscreen::test::procStatusKiB("VmRSS");
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * double(v.size() - 1) + 0.5)];
}

// Counts the bytes the component hands on and those it says it dropped;
// connected by name so that the same program builds against a component
// that has no word for drops.
class Counter : public QObject {
    Q_OBJECT
public:
    qint64 received = 0, dropped = 0;
public slots:
    void take(const QByteArray& bytes) { received += bytes.size(); }
    void drop(qint64 count) { dropped += count; }
};

// Records when each posted key press reaches the field.
class KeyClock : public QObject {
public:
    QElapsedTimer clock;
    std::vector<qint64> postedAt;
    std::vector<double> latencies;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && !postedAt.empty()) {
            latencies.push_back(double(clock.nsecsElapsed() - postedAt.front()) / 1e6);
            postedAt.erase(postedAt.begin());
        }
        return false;
    }
};

// Posts a key press every 50 ms for ms, and returns the latencies seen.
std::vector<double> typeFor(QLineEdit* field, KeyClock& keys, int ms) {
    keys.latencies.clear();
    keys.postedAt.clear();
    QElapsedTimer span;
    span.start();
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, field, [&] {
        keys.postedAt.push_back(keys.clock.nsecsElapsed());
        QCoreApplication::postEvent(
            field, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
        QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A,
                                                         Qt::NoModifier, QStringLiteral("a")));
    });
    typing.start(50);
    while (span.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    typing.stop();
    QTest::qWait(200); // the last presses
    // A press still waiting now is as late as the wait so far.
    for (const qint64 posted : keys.postedAt)
        keys.latencies.push_back(double(keys.clock.nsecsElapsed() - posted) / 1e6);
    keys.postedAt.clear();
    return keys.latencies;
}

void printLatencies(const char* when, const std::vector<double>& l) {
    std::printf("input %-14s %3zu presses: median %7.1f ms, 90th %7.1f ms, max %7.1f ms\n", when,
                l.size(), percentile(l, 0.5), percentile(l, 0.9),
                l.empty() ? 0.0 : *std::max_element(l.begin(), l.end()));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const double megabytesPerSecond = argc > 2 ? std::max(0.1, std::atof(argv[2])) : 10.0;

    // The flood's server, on a thread of its own.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&at), size) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
        std::perror("listen");
        return 1;
    }
    std::atomic<bool> flooding{false}, stop{false};
    std::atomic<qint64> sent{0};
    std::thread server([&] {
        const int peer = ::accept(listener, nullptr, nullptr);
        if (peer < 0) return;
        // Noise as a broken line gives it: no reply the window knows.
        const std::vector<char> chunk(16 * 1024, char(0x5A));
        const auto perChunk = std::chrono::nanoseconds(
            qint64(double(chunk.size()) / (megabytesPerSecond * 1e6) * 1e9));
        auto due = std::chrono::steady_clock::now();
        while (!stop) {
            if (!flooding) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                due = std::chrono::steady_clock::now();
                continue;
            }
            const ssize_t n = ::send(peer, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += n;
            due += perChunk;
            std::this_thread::sleep_until(due);
        }
        ::close(peer);
    });

    QTemporaryDir folder;
    TForm1 form{Places{folder.path(), folder.path()}};
    form.show();
    QTest::qWait(200);
    Counter counter;
    QObject::connect(form.ComPort, &TComm::receiveData, &counter,
                     [&counter](const Delivery& d) { counter.take(d.bytes); });
    const bool tellsDrops =
        QObject::connect(form.ComPort, SIGNAL(bytesDropped(qint64)), &counter, SLOT(drop(qint64)));
    form.ComboBox1->setEditText(QStringLiteral("tcp://127.0.0.1:%1").arg(ntohs(at.sin_port)));
    QTest::mouseClick(form.OpenCom, Qt::LeftButton);
    QTest::qWait(300);
    form.showTrafficLog();
    form.activateWindow();
    QTest::qWait(200);

    KeyClock keys;
    keys.clock.start();
    form.Edit20->installEventFilter(&keys);
    form.Edit20->setFocus();
    const long long idleKiB = residentKiB();
    printLatencies("idle", typeFor(form.Edit20, keys, 2000));

    std::atomic<long long> peakKiB{idleKiB};
    std::atomic<bool> sampling{true};
    std::thread sampler([&] {
        while (sampling) {
            peakKiB = std::max(peakKiB.load(), residentKiB());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    QElapsedTimer floodClock;
    floodClock.start();
    flooding = true;
    const std::vector<double> during = typeFor(form.Edit20, keys, seconds * 1000);
    flooding = false;
    const double floodSeconds = double(floodClock.elapsed()) / 1000.0;
    QTest::qWait(1500); // what is still on its way, and the last word on drops
    sampling = false;
    sampler.join();
    printLatencies("during flood", during);
    std::printf("flood: %.1f MB in %.1f s (%.1f MB/s) into %s\n", double(sent) / 1e6, floodSeconds,
                double(sent) / 1e6 / floodSeconds, qPrintable(form.ComboBox1->currentText()));
    std::printf("memory: %.1f MB resident idle with the port open, %.1f MB at most during the "
                "flood (+%.1f MB)\n",
                double(idleKiB) / 1024.0, double(peakKiB) / 1024.0,
                double(peakKiB - idleKiB) / 1024.0);
    std::printf("bytes: %lld sent, %lld handed to the window, %s\n",
                static_cast<long long>(sent.load()), static_cast<long long>(counter.received),
                tellsDrops ? qPrintable(QStringLiteral("%1 told as dropped").arg(counter.dropped))
                           : "drops not told (this component has no word for them)");
    stop = true;
    QTest::mouseClick(form.OpenCom, Qt::LeftButton);
    server.join();
    ::close(listener);
    return 0;
}

#include "bench_flood.moc"
