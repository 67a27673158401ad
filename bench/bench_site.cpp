// Prints how a site sheet fares on a faulty line: 40 simulated screens on one
// pseudo-terminal whose replies are cut in two (the rest 80 ms later) and one
// in five lost (seed 3), winscreenctl site with 6 retries. It prints how many
// screens confirmed, the time, and the line's floor for the same work: every
// frame and reply at 9600 baud, the cut's gap and the tool's 50 ms of quiet
// after each reply; each lost reply costs one try's timeout on top.
// Run: build/bench/bench_site [screens] [timeout-ms]   (defaults 40, 1000)

#include "serial/commworker.h"
#include "sim/line.h"
#include "sim/simulator.h"
#include "support/ctlrun.h"
#include "support/hall.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace winscreen;
using namespace winscreen::sim;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int screens = argc > 1 ? QByteArray(argv[1]).toInt() : 40;
    const int timeoutMs = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;
    if (screens < 1 || screens > 120 || timeoutMs < 100) {
        std::fprintf(stderr, "usage: bench_site [screens 1-120] [timeout-ms >= 100]\n");
        return 2;
    }
    const LineFaults faults = test::faultySiteLine();
    test::SimulatedHall hall(screens, faults);
    QTemporaryDir dir;
    const test::CtlRun r = test::runSheet(dir.path(), QStringLiteral("hall.csv"), test::renumberingSheet(screens, 120, false),
                                          hall.line.portPath(),
                                          {QStringLiteral("--retries"), QStringLiteral("6"), QStringLiteral("--timeout"),
                                           QString::number(timeoutMs)});
    const ScreenSimulator& sim = hall.sim;
    int confirmed = 0;
    for (const ScreenState& s : sim.screens())
        confirmed += s.address > 120;
    int lost = 0;
    for (const QString& l : sim.log())
        lost += l.contains(QStringLiteral("fault: dropped"));
    // The floor: 17 bytes out, 9 back, 10 bits a byte at 9600 baud; the cut
    // reply's gap; the 50 ms of quiet that ends the tool's last delivery.
    const double perScreen = (17 + 9) * double(PtyLine::NanosecondsPerByte) / 1e6 + faults.splitGapMs + CommWorker::QuietMs;
    const double floorMs = screens * perScreen;
    std::printf("site sheet, %d screens, replies cut (80 ms) and 20 %% lost (seed 3), --retries 6 --timeout %d:\n"
                "  %d/%d confirmed (results say: %s), exit %d\n"
                "  %.1f s; floor %.1f s (%.0f ms a screen), plus %d lost replies x %d ms = %.1f s\n",
                screens, timeoutMs, confirmed, screens,
                qPrintable(r.out.section(u'\n', -2).trimmed()), r.status, double(r.ms) / 1000.0, floorMs / 1000.0,
                perScreen, lost, timeoutMs, (floorMs + lost * timeoutMs) / 1000.0);
    return confirmed == screens && r.status == 0 ? 0 : 1;
}
