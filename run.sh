#!/usr/bin/env bash
# Builds winscreen and starts it. Installs the Debian packages it needs first.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWINSCREEN_TESTS=OFF
cmake --build build --target winscreen -j"$(nproc)"
exec build/src/app/winscreen "$@"
