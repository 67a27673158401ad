#include "serial/pause.h"

#include <chrono>
#include <thread>

namespace winscreen {

namespace {
// Start of the pause in progress.
std::chrono::steady_clock::time_point pauseStart;
} // namespace

void blockingPause(int milliseconds) {
    pauseStart = std::chrono::steady_clock::now();
    const auto end = pauseStart + std::chrono::milliseconds(milliseconds);
    // sleep_until may wake early on a signal; check the clock again.
    while (std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_until(end);
}

} // namespace winscreen
