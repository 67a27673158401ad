#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while.
#   scripts/fuzz.sh            30 seconds a target, as many at once as there are cores
#   scripts/fuzz.sh 3600       an hour a target
#   scripts/fuzz.sh 20 --jobs 1   one target at a time (beside other work)
#   scripts/fuzz.sh --build-only  builds the targets and runs none
# New inputs go to build-fuzz/corpus/<target>; a crash is saved in
# build-fuzz/artifacts/ and ends the run with a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=30 jobs_at_once="$(nproc)" build_only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --jobs) jobs_at_once="${2:?--jobs needs a number}"; shift 2 ;;
    --build-only) build_only=1; shift ;;
    *) seconds="$1"; shift ;;
  esac
done
clang="$(command -v clang++-14 || command -v clang++)"
scripts/configure.sh build-fuzz -DCMAKE_CXX_COMPILER="$clang" -DWINSCREEN_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)"
[ -n "$build_only" ] && exit 0
mkdir -p build-fuzz/artifacts
# The font reader starts from a real bitmap font of the system, when there is one.
mkdir -p build-fuzz/corpus/pcffont
if [ -r /usr/share/fonts/X11/misc/4x6.pcf.gz ] && [ ! -e build-fuzz/corpus/pcffont/4x6.pcf.gz ]; then
  cp /usr/share/fonts/X11/misc/4x6.pcf.gz build-fuzz/corpus/pcffont/
  gzip -dc /usr/share/fonts/X11/misc/4x6.pcf.gz > build-fuzz/corpus/pcffont/4x6.pcf
fi
mkdir -p tests/fuzz-corpus/pcffont
# One target a core at a time; each one's report is printed when it ends.
run_target() {
  local target="$1"
  mkdir -p "build-fuzz/corpus/$target"
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$target-" \
    "build-fuzz/corpus/$target" "tests/fuzz-corpus/$target" >"build-fuzz/logs/$target.log" 2>&1 || true
  echo "fuzz_$target: ${seconds} s"
  grep -E '^(stat::number_of_executed_units|stat::new_units_added|==|SUMMARY|INFO: Seed)' "build-fuzz/logs/$target.log" || true
}
mkdir -p build-fuzz/logs
for target in glyph inifile reply messageframe versioninfo pcffont telnet sheettext xlsx; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_at_once" ]; do wait -n || true; done
  run_target "$target" &
done
wait
# libFuzzer leaves a crash-, leak- or timeout- file for anything it found.
if ls build-fuzz/artifacts/* >/dev/null 2>&1; then
  echo "fuzzing found failing inputs:" build-fuzz/artifacts/*
  exit 1
fi
echo "fuzzing finished without findings"
