// Prints how a site sheet fares on a faulty line: 40 simulated screens on one
// pseudo-terminal whose replies are cut in two (the rest 80 ms later) and one
// in five lost (seed 3), winscreenctl site with 6 retries. It prints how many
// screens confirmed, the time, and the line's floor for the same work: every
// frame and reply at 9600 baud, the cut's gap and the tool's 50 ms of quiet
// after each reply; each lost reply costs one try's timeout on top.
// Then the same screens on three lines (a third each, seeds 3, 4, 5): each
// line's sheet alone, and one sheet naming all three lines, which runs them
// at once: its time against the slowest line's and the sum.
// Run: build/bench/bench_site [screens] [timeout-ms]   (defaults 40, 1000)

#include "serial/commworker.h"
#include "sim/line.h"
#include "sim/simulator.h"
#include "support/ctlrun.h"
#include "support/hall.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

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
    const test::CtlRun r =
        test::runSheet(dir.path(), QStringLiteral("hall.csv"),
                       test::renumberingSheet(screens, 120, false), hall.line.portPath(),
                       {QStringLiteral("--retries"), QStringLiteral("6"),
                        QStringLiteral("--timeout"), QString::number(timeoutMs)});
    const ScreenSimulator& sim = hall.sim;
    int confirmed = 0;
    for (const ScreenState& s : sim.screens())
        confirmed += s.address > 120;
    int lost = 0;
    for (const QString& l : sim.log())
        lost += l.contains(QStringLiteral("fault: dropped"));
    // The floor: 17 bytes out, 9 back, 10 bits a byte at 9600 baud; the cut
    // reply's gap; the 50 ms of quiet that ends the tool's last delivery.
    const double perScreen = (17 + 9) * double(PtyLine::NanosecondsPerByte) / 1e6 +
                             faults.splitGapMs + CommWorker::QuietMs;
    const double floorMs = screens * perScreen;
    std::printf(
        "site sheet, %d screens, replies cut (80 ms) and 20 %% lost (seed 3), --retries 6 "
        "--timeout %d:\n"
        "  %d/%d confirmed (results say: %s), exit %d\n"
        "  %.1f s; floor %.1f s (%.0f ms a screen), plus %d lost replies x %d ms = %.1f s\n",
        screens, timeoutMs, confirmed, screens, qPrintable(r.out.section(u'\n', -2).trimmed()),
        r.status, double(r.ms) / 1000.0, floorMs / 1000.0, perScreen, lost, timeoutMs,
        (floorMs + lost * timeoutMs) / 1000.0);
    const bool oneLineOk = confirmed == screens && r.status == 0;

    // Three lines. A sheet with a port column; each hall's screens 1..n move to n + 120.
    const int perLine[3] = {screens / 3 + (screens % 3 > 0), screens / 3 + (screens % 3 > 1),
                            screens / 3};
    const auto hallsOf = [&] {
        std::vector<std::unique_ptr<test::SimulatedHall>> halls;
        for (int i = 0; i < 3; ++i) {
            LineFaults f = faults;
            f.seed = quint32(3 + i);
            halls.push_back(std::make_unique<test::SimulatedHall>(std::max(perLine[i], 1), f));
        }
        return halls;
    };
    const auto sheetOf = [&](const std::vector<std::unique_ptr<test::SimulatedHall>>& halls,
                             int only) {
        QByteArray sheet = "port,address,new-address\n";
        for (int n = 1; n <= perLine[0]; ++n)
            for (int i = 0; i < 3; ++i)
                if ((only < 0 || only == i) && n <= perLine[i])
                    sheet += halls[size_t(i)]->line.portPath().toUtf8() + ',' +
                             QByteArray::number(n) + ',' + QByteArray::number(n + 120) + '\n';
        return sheet;
    };
    const QStringList waits = {QStringLiteral("--retries"), QStringLiteral("6"),
                               QStringLiteral("--timeout"), QString::number(timeoutMs)};
    qint64 alone[3] = {}, sum = 0, slowest = 0;
    bool linesOk = true;
    for (int i = 0; i < 3; ++i) {
        const auto halls = hallsOf();
        const test::CtlRun one = test::runSheet(dir.path(), QStringLiteral("line%1.csv").arg(i + 1),
                                                sheetOf(halls, i), {}, waits);
        alone[i] = one.ms;
        sum += one.ms;
        slowest = std::max(slowest, one.ms);
        linesOk = linesOk && one.status == 0;
    }
    const auto halls = hallsOf();
    const test::CtlRun together =
        test::runSheet(dir.path(), QStringLiteral("lines.csv"), sheetOf(halls, -1), {}, waits);
    int confirmedTogether = 0;
    for (const auto& h : halls)
        for (const ScreenState& s : h->sim.screens())
            confirmedTogether += s.address > 120;
    std::printf("the same %d screens on three lines (%d, %d, %d screens; seeds 3, 4, 5):\n"
                "  each line alone: %.1f s, %.1f s, %.1f s (sum %.1f s, slowest %.1f s)\n"
                "  one sheet, three lines at once: %.1f s, %d/%d confirmed, exit %d\n",
                screens, perLine[0], perLine[1], perLine[2], double(alone[0]) / 1000.0,
                double(alone[1]) / 1000.0, double(alone[2]) / 1000.0, double(sum) / 1000.0,
                double(slowest) / 1000.0, double(together.ms) / 1000.0, confirmedTogether,
                perLine[0] + perLine[1] + perLine[2], together.status);
    return oneLineOk && linesOk && together.status == 0 ? 0 : 1;
}
