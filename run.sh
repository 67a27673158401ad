#!/usr/bin/env bash
# Builds winscreen and starts it. Installs the Debian packages it needs first.
# On a machine without a USB or ACM serial adapter it also starts the simulated
# screen winscreen-sim, whose port then stands in the tool's port list (its
# window at the display's top right, the tool's window opening beside it), and
# makes the window-number glyph files in WinNoPic when that folder is missing.
#   WINSCREEN_SIM=1 ./run.sh   always start the simulated screen
#   WINSCREEN_SIM=0 ./run.sh   never
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/configure.sh build >/dev/null
cmake --build build --target winscreen winscreen-sim winscreenctl -j"$(nproc)"

# The glyph files that "发送窗口数据" uploads, for windows 1-150, in the folder
# the tool runs in; a folder that is there already is left as it is.
if [ ! -e WinNoPic ]; then
  build/src/ctl/winscreenctl glyphs --out WinNoPic --from 1 --to 150
fi

want_sim="${WINSCREEN_SIM:-auto}"
if [ "$want_sim" = auto ]; then
  want_sim=1
  compgen -G '/dev/ttyUSB*' >/dev/null || compgen -G '/dev/ttyACM*' >/dev/null && want_sim=0
fi
if [ "$want_sim" = 1 ]; then
  sim_out="$(mktemp)"
  build/src/sim/winscreen-sim >"$sim_out" &
  sim_pid=$!
  trap 'kill "$sim_pid" 2>/dev/null; rm -f "$sim_out"' EXIT
  # The tool lists the simulator's port once the simulator has made it.
  for _ in $(seq 100); do
    # Its first line names its port (in any language: "winscreen-sim:" or "winscreen-sim：").
    grep -q '/dev/' "$sim_out" && break
    sleep 0.1
  done
  cat "$sim_out"
fi
build/src/app/winscreen "$@"
