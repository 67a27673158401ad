#pragma once
// How late a thread of this machine wakes from a 1 ms sleep, measured while
// the object lives: a gap or delay that long is the machine's, not the code's.
// Timing tests take their margins from it, so that a busy machine cannot fail
// them.

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace winscreen::test {

class WakeLateness {
public:
    WakeLateness()
        : m_sleeper([this] {
            while (m_measuring) {
                QElapsedTimer slept;
                slept.start();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                m_worstNs = std::max(m_worstNs.load(), slept.nsecsElapsed() - 1'000'000);
            }
        }) {}
    ~WakeLateness() { stop(); }
    WakeLateness(const WakeLateness&) = delete;
    WakeLateness& operator=(const WakeLateness&) = delete;

    // Ends the measuring; the worst lateness seen, in nanoseconds.
    qint64 stop() {
        m_measuring = false;
        if (m_sleeper.joinable()) m_sleeper.join();
        return m_worstNs;
    }

private:
    std::atomic<bool> m_measuring{true};
    std::atomic<qint64> m_worstNs{0};
    std::thread m_sleeper;
};

} // namespace winscreen::test
