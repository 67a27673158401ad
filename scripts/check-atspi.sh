#!/usr/bin/env bash
# The windows as a screen reader meets them: the window and its hall window
# started on an X server of their own with an accessibility bus, their tree
# read over AT-SPI (scripts/atspi-tree.py, through pyatspi as Orca reads it)
# and checked: the windows as frames, the board-type and keyboard panels as
# named panels holding their controls, the status bar as a status bar, and a
# refused cell of the hall window's table read with its column and reason.
#   scripts/check-atspi.sh [BUILD]     prints the tree; fails naming what is missing
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"
# shellcheck source=scripts/xserver.sh
source scripts/xserver.sh
own_process_group scripts/check-atspi.sh "$@"
work="$(mktemp -d)"
cleanup() {
  stop_xvfb
  end_process_group
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb check-atspi 1920x1080x24 "$work/xvfb.log"
# The hall's sheet with a row whose address is out of range: its cell refused.
cp tests/fixtures/sheets/hall.csv "$work/hall.csv"
echo "300,15,0,128,业务四,请@X号," >>"$work/hall.csv"
export DISPLAY="$display"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_QPA_PLATFORM
dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  "$1/src/app/winscreen" --sheet "$2/hall.csv" >"$2/window.log" 2>&1 &
  window=$!
  status=0
  /usr/bin/python3 scripts/atspi-tree.py || status=$?
  [ "$status" = 0 ] || sed "s/^/check-atspi: window: /" "$2/window.log" >&2
  kill "$window" 2>/dev/null
  wait "$window" 2>/dev/null || true
  exit "$status"
' check-atspi "$build" "$work"
