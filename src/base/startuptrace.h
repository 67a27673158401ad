#pragma once
// Where a program's start-up goes, stage by stage. With WINSCREEN_STARTUP_TRACE
// set, each stage is printed on standard error as it is reached:
//   "startup   41.2 ms   +3.1 ms  application (display, platform plugin)"
// the milliseconds counted from the moment the variable gives (the
// monotonic clock's nanoseconds, as bench_startup sets it just before it
// makes the process: the process's own start is then the first stage), else
// from the first stage. Unset, a stage costs one test of a flag.

namespace winscreen {

void startupStage(const char* stage);

} // namespace winscreen
