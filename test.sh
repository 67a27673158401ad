#!/usr/bin/env bash
# Builds winscreen with its tests and runs every test. Installs the Debian
# packages it needs first.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWINSCREEN_TESTS=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure
