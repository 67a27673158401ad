#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan and runs them; any report ends its test program and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/configure.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DWINSCREEN_SANITIZE=ON -DWINSCREEN_BENCH=OFF
cmake --build build-asan -j"$(nproc)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
