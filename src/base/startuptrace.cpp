/*
 * Prints each start-up stage with the time since the origin and since the stage before. The
 * environment is read once, at the first call, and the result is kept in a static Trace.
 */
#include "base/startuptrace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace winscreen {

namespace {

// The steady clock (the monotonic clock on Linux, which the benchmark reads).
double nowMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Trace {
    bool on = false;
    double origin = 0, last = 0;
    Trace() {
        const char* given = std::getenv("WINSCREEN_STARTUP_TRACE");
        if (!given || !*given) return;
        on = true;
        char* end = nullptr;
        const double ns = std::strtod(given, &end);
        // Only a whole number above 1e6 is taken as nanoseconds: 5000000000 gives an origin of
        // 5000 ms. Any other non-empty value, such as "1", still turns the trace on but counts
        // from now.
        origin = end && *end == '\0' && ns > 1e6 ? ns / 1e6 : nowMs();
        last = origin;
    }
};

Trace& trace() {
    static Trace t;
    return t;
}

} // namespace

void startupStage(const char* stage) {
    Trace& t = trace();
    if (!t.on) return;
    const double now = nowMs();
    std::fprintf(stderr, "startup %8.1f ms %+8.1f ms  %s\n", now - t.origin, now - t.last, stage);
    // The next stage's difference starts here.
    t.last = now;
}

} // namespace winscreen
