#pragma once
// A hall of simulated screens in this process, on one pseudo-terminal, and a
// site sheet that moves each of them to a new address.

#include "sim/line.h"
#include "sim/simulator.h"

#include <QByteArray>
#include <QList>

namespace winscreen::test {

inline QList<sim::ScreenState> hallOf(int screens) {
    QList<sim::ScreenState> hall(screens);
    for (int i = 0; i < screens; ++i)
        hall[i].address = i + 1;
    return hall;
}

// Screens at addresses 1 to count, on a line with those faults.
struct SimulatedHall {
    sim::PtyLine line;
    sim::ScreenSimulator sim;
    explicit SimulatedHall(int count, const sim::LineFaults& faults = {})
        : sim(&line, hallOf(count), sim::RadioModule{}) {
        sim.setFaults(faults);
    }
};

// Replies cut in two with 80 ms between the pieces and one in five lost, the
// same faults in every run.
inline sim::LineFaults faultySiteLine() {
    sim::LineFaults faults;
    faults.splitGapMs = 80;
    faults.dropPercent = 20;
    faults.seed = 3;
    return faults;
}

// A sheet that moves screen n (1 to count) to n + offset; with a text each when asked.
inline QByteArray renumberingSheet(int count, int offset, bool withText) {
    QByteArray sheet = withText ? "address,new-address,upper-stored\n" : "address,new-address\n";
    for (int n = 1; n <= count; ++n) {
        sheet += QByteArray::number(n) + ',' + QByteArray::number(n + offset);
        sheet += withText ? ",窗口" + QByteArray::number(n) + '\n' : QByteArray("\n");
    }
    return sheet;
}

} // namespace winscreen::test
