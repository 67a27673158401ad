#!/usr/bin/env bash
# Configures the build folder once for both README commands: the programs,
# the tests and the benchmarks, RelWithDebInfo, with Ninja where it is
# installed (a folder made earlier keeps its generator). ./run.sh then builds
# the programs alone and ./test.sh everything, without undoing each other.
# The other build folders (fuzzing, sanitizers, the package) are configured
# through it too, their own options after the folder (a later -D wins).
#   scripts/configure.sh [BUILD [CMAKE OPTIONS...]]   BUILD: the folder (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
args=(-S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWINSCREEN_TESTS=ON "${@:2}")
if [ ! -e "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  args+=(-G Ninja)
fi
cmake "${args[@]}"
