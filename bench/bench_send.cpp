// Prints how long the tool takes to start and to put a test text on the line.
//  - start: from process start (and from main) to the window shown;
//  - send: from the click on "发送测试数据" to the last frame byte readable at the
//    far end of a pseudo-terminal, over 200 sends (median, 90th percentile, range).
//  - send during a 0x68 stream: the same, while the far end sends "68 00"
//    every 55 ms for 10 s (each echoed after 100 ms), clicks posted to the
//    window's queue as an operator's are (median, max).
// Run: build/bench/bench_send   (uses the offscreen platform unless told otherwise)

#include "app/faces.h"
#include "app/form1.h"
#include "support/procstatus.h"
#include "support/pty.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace {

// Milliseconds since this process started, from /proc (10 ms resolution).
double msSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat")), uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly)) return -1;
    const QByteArray s = stat.readAll();
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the whole line
    const double up = uptime.readAll().split(' ').value(0).toDouble();
    return (up - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

long long residentKiB() {
    return winscreen::test::procStatusKiB("VmRSS");
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * double(v.size() - 1) + 0.5)];
}

// Posts a press and a release to the button, behind whatever the window has queued.
void postClick(QWidget* button) {
    const QPointF at(button->width() / 2.0, button->height() / 2.0);
    const QPointF global = button->mapToGlobal(at);
    QCoreApplication::postEvent(button,
                                new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button,
                                new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// Click-to-line latency while the far end streams "68 00" every 55 ms.
bool sendDuringStream(winscreen::TForm1* form, winscreen::test::PtyPair& pty, int frameBytes) {
    using Clock = std::chrono::steady_clock;
    const QByteArray frameStart = QByteArray::fromHex("A0 90");
    std::mutex lock;
    std::vector<Clock::time_point> framesDone; // when each test frame's last byte was read
    std::atomic<bool> stop{false};
    std::thread screen([&] {
        QByteArray heard;
        qsizetype searched = 0;
        auto next = Clock::now();
        while (!stop) {
            if (Clock::now() >= next) {
                pty.write(QByteArray::fromHex("68 00"));
                next += std::chrono::milliseconds(55);
            }
            if (!pty.waitReadable(2)) continue;
            heard += pty.readUntilQuiet(0);
            const auto now = Clock::now();
            for (qsizetype at; (at = heard.indexOf(frameStart, searched)) >= 0 &&
                               heard.size() >= at + frameBytes;) {
                const std::lock_guard<std::mutex> hold(lock);
                framesDone.push_back(now);
                searched = at + frameBytes;
            }
        }
    });
    std::vector<Clock::time_point> clicked;
    QElapsedTimer span;
    span.start();
    QTest::qWait(500); // the stream is under way
    while (span.elapsed() < 10000) {
        clicked.push_back(Clock::now());
        postClick(form->Button2);
        QTest::qWait(250);
    }
    QTest::qWait(3000); // what is still queued
    stop = true;
    screen.join();
    std::vector<double> ms;
    for (size_t i = 0; i < clicked.size() && i < framesDone.size(); ++i)
        ms.push_back(std::chrono::duration<double, std::milli>(framesDone[i] - clicked[i]).count());
    if (ms.size() != clicked.size()) {
        std::fprintf(stderr, "during the stream: %zu of %zu test frames reached the line\n",
                     ms.size(), clicked.size());
        return false;
    }
    std::printf(
        "send during a 68 00 stream every 55 ms for 10 s: click to last byte over %zu sends: "
        "median %.1f ms, max %.1f ms\n",
        ms.size(), percentile(ms, 0.5), percentile(ms, 1.0));
    return true;
}

} // namespace

// One start-up in a process of its own: "bare" shows an empty QWidget, "label"
// a window with one line of the tool's bold KaiTi text (the least any window
// pays that draws Chinese in that face: fontconfig, the face, shaping, glyphs),
// "tool" the tool's window. Prints "<ms from process start> <ms from main> <resident KiB>".
int startupChild(const char* what, QElapsedTimer& sinceMain, int argc, char* argv[]) {
    QApplication app(argc, argv);
    std::unique_ptr<QWidget> window;
    if (std::string_view(what) == "bare") {
        window = std::make_unique<QWidget>();
    } else if (std::string_view(what) == "label") {
        winscreen::installFontSubstitutes();
        auto* label = new QLabel(QStringLiteral("请A001号到1号窗口"));
        label->setFont(winscreen::kaiti(16));
        window.reset(label);
    } else {
        window = std::make_unique<winscreen::TForm1>();
    }
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) return 1;
    std::printf("%.1f %.1f %lld\n", msSinceProcessStart(), double(sinceMain.nsecsElapsed()) / 1e6,
                residentKiB());
    return 0;
}

// Start-up of the tool beside a bare Qt window, each in five fresh processes
// (medians), so that both are measured in the same run on the same machine.
void compareStartup(const char* self) {
    double figures[3][3];
    const char* const kinds[3] = {"bare", "label", "tool"};
    for (int k = 0; k < 3; ++k) {
        std::vector<double> fromProcess, fromMain, resident;
        for (int run = 0; run < 5; ++run) {
            QProcess child;
            child.start(QString::fromLocal8Bit(self),
                        {QStringLiteral("--startup"), QLatin1String(kinds[k])});
            child.waitForFinished(30000);
            const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
            if (f.size() != 3) continue;
            fromProcess.push_back(f[0].toDouble());
            fromMain.push_back(f[1].toDouble());
            resident.push_back(f[2].toDouble());
        }
        if (fromProcess.empty()) return;
        figures[k][0] = percentile(fromProcess, 0.5);
        figures[k][1] = percentile(fromMain, 0.5);
        figures[k][2] = percentile(resident, 0.5);
    }
    std::printf("start-up, median of 5 processes: bare QWidget %.0f ms from process start (%.1f ms "
                "from main), "
                "%.0f KiB resident; one KaiTi label %.0f ms (%.1f ms), %.0f KiB; the tool %.0f ms "
                "(%.1f ms), %.0f KiB\n",
                figures[0][0], figures[0][1], figures[0][2], figures[1][0], figures[1][1],
                figures[1][2], figures[2][0], figures[2][1], figures[2][2]);
    std::printf("start-up ratios: the tool to the bare QWidget %.2f x the time from main, %.2f x "
                "the memory; "
                "to the KaiTi label %.2f x the time, %.2f x the memory\n",
                figures[2][1] / figures[0][1], figures[2][2] / figures[0][2],
                figures[2][1] / figures[1][1], figures[2][2] / figures[1][2]);
}

int main(int argc, char* argv[]) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::string_view(argv[1]) == "--startup")
        return startupChild(argv[2], sinceMain, argc, argv);
    {
        QCoreApplication probe(argc, argv);
        compareStartup(argv[0]);
    }
    QApplication app(argc, argv);
    auto* form = new winscreen::TForm1;
    form->show();
    if (!QTest::qWaitForWindowExposed(form)) return 1;
    const double mainToShown = double(sinceMain.nsecsElapsed()) / 1e6;
    const double processToShown = msSinceProcessStart();
    std::printf("start: process start to window shown %.0f ms (10 ms resolution), "
                "main() to window shown %.1f ms\n",
                processToShown, mainToShown);

    winscreen::test::PtyPair pty;
    form->ComboBox1->setEditText(pty.slavePath());
    QTest::mouseClick(form->OpenCom, Qt::LeftButton);
    if (!form->ComPort->isStarted()) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(pty.slavePath()));
        return 1;
    }
    form->Edit20->setText(QStringLiteral("存储信息一"));
    constexpr int Sends = 200;
    constexpr int FrameBytes = 34;
    std::vector<double> ms;
    ms.reserve(Sends);
    for (int i = 0; i < Sends; ++i) {
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        const QByteArray got = pty.read(FrameBytes, 2000);
        const double elapsed = double(t.nsecsElapsed()) / 1e6;
        if (got.size() != FrameBytes) {
            std::fprintf(stderr, "send %d: %lld of %d bytes\n", i,
                         static_cast<long long>(got.size()), FrameBytes);
            return 1;
        }
        ms.push_back(elapsed);
    }
    std::printf("send: click to last byte on the line over %d sends: median %.3f ms, "
                "90th percentile %.3f ms, min %.3f ms, max %.3f ms\n",
                Sends, percentile(ms, 0.5), percentile(ms, 0.9), percentile(ms, 0.0),
                percentile(ms, 1.0));
    // The same with the traffic log's window open (every send is one entry).
    form->showTrafficLog();
    std::vector<double> withLog;
    for (int i = 0; i < Sends; ++i) {
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        if (pty.read(FrameBytes, 2000).size() != FrameBytes) return 1;
        withLog.push_back(double(t.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();
    }
    std::printf("send with the traffic log open: median %.3f ms (closed: %.3f ms)\n",
                percentile(withLog, 0.5), percentile(ms, 0.5));
    // The log keeps 10,000 entries: memory after 10,000 and after 20,000 more.
    const QByteArray entry = QByteArray::fromHex("A0 32 B0 01 00 00 00 00 02");
    for (int i = 0; i < 10000; ++i)
        form->trafficLog().traffic(winscreen::Direction::In, winscreen::Channel::Component, entry);
    QCoreApplication::processEvents();
    const long long at10k = residentKiB();
    long long after[2] = {};
    for (long long& kib : after) {
        for (int i = 0; i < 20000; ++i)
            form->trafficLog().traffic(winscreen::Direction::In, winscreen::Channel::Component,
                                       entry);
        QTest::qWait(100); // the window shows its batch
        kib = residentKiB();
    }
    std::printf(
        "traffic log: resident memory %lld KiB after 10,000 entries, %lld KiB after 20,000 more, "
        "%lld KiB after 20,000 more again (%zu kept)\n",
        at10k, after[0], after[1], form->trafficLog().entries().size());
    // Long deliveries: 30 MB in blocks of 2 KiB (the most one delivery holds),
    // the log window open, its view shown in batches as on a line.
    {
        const QByteArray block(2048, '\x5A');
        const long long before = residentKiB();
        for (int i = 0; i < 15000; ++i) {
            form->trafficLog().traffic(winscreen::Direction::In, winscreen::Channel::Component,
                                       block);
            if (i % 500 == 499) QTest::qWait(50);
        }
        QTest::qWait(100);
        std::printf("traffic log: resident memory %lld KiB before and %lld KiB after 30 MB of 2 "
                    "KiB deliveries "
                    "(%zu entries, %lld bytes kept)\n",
                    before, residentKiB(), form->trafficLog().entries().size(),
                    static_cast<long long>(form->trafficLog().entryBytes()));
    }
    if (!sendDuringStream(form, pty, FrameBytes)) return 1;
    QTest::mouseClick(form->OpenCom, Qt::LeftButton);
    delete form;
    return 0;
}
