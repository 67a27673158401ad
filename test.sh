#!/usr/bin/env bash
# Builds winscreen with its tests and runs every test. Installs the Debian
# packages it needs first.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/configure.sh build
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
