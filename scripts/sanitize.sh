#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan and runs them; any report ends its test program and fails the run.
#   scripts/sanitize.sh               builds and runs the tests
#   scripts/sanitize.sh --build-only  builds them
# With clang where it is installed (Debian's clang-14 and libclang-rt-14-dev):
# it builds this unoptimised tree in about half gcc's time, and line tables
# are all the debugging information a sanitizer's report needs.
set -euo pipefail
cd "$(dirname "$0")/.."
args=(-DCMAKE_BUILD_TYPE=Debug -DWINSCREEN_SANITIZE=ON -DWINSCREEN_BENCH=OFF)
clang="$(command -v clang++-14 || command -v clang++ || true)"
if [ ! -e build-asan/CMakeCache.txt ] && [ -n "$clang" ]; then
  args+=(-DCMAKE_CXX_COMPILER="$clang" -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only)
fi
scripts/configure.sh build-asan "${args[@]}"
cmake --build build-asan -j"$(nproc)"
[ "${1:-}" = "--build-only" ] && exit 0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
