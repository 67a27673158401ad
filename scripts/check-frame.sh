#!/usr/bin/env bash
# The main window's frame under a real window manager (openbox) on an X
# server of its own: the caption exactly "双行窗口屏设置软件" in every
# property a window manager reads (no application name after it), the Motif
# hints a border and a title and only moving, and a minimise asked of the
# window manager undone (the window is still shown, at its size).
#   scripts/check-frame.sh [BUILD]     prints what it read; fails naming what differs
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"
# shellcheck source=scripts/xserver.sh
source scripts/xserver.sh
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb check-frame 90 119 1024x768x24 "$work/xvfb.log"
export DISPLAY="$display"
unset QT_QPA_PLATFORM
HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
HOME="$work" "$build/src/app/winscreen" >"$work/window.log" 2>&1 &
pids+=($!)
window=""
for _ in $(seq 100); do
  window="$(xdotool search --onlyvisible --name '^双行窗口屏设置软件' 2>/dev/null | head -1 || true)"
  [ -n "$window" ] && break
  sleep 0.1
done
fail() { echo "check-frame: $*" >&2; sed 's/^/check-frame: window: /' "$work/window.log" >&2; exit 1; }
[ -n "$window" ] || fail "no window captioned 双行窗口屏设置软件"
props="$(xprop -id "$window" _NET_WM_NAME WM_NAME WM_CLASS _MOTIF_WM_HINTS)"
echo "$props"
grep -qx '_NET_WM_NAME(UTF8_STRING) = "双行窗口屏设置软件"' <<<"$props" || fail "_NET_WM_NAME is not the caption alone"
grep -q '^WM_NAME(.*) = "双行窗口屏设置软件"$' <<<"$props" || fail "WM_NAME is not the caption alone"
# Decorations and functions given (0x3), moving only (0x4), border and title (0x2 | 0x8).
grep -qx '_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x4, 0xa, 0x0, 0x0' <<<"$props" || fail "Motif hints differ"
before="$(xdotool getwindowgeometry "$window" | tail -1)"
xdotool windowminimize "$window"
sleep 1
state="$(xprop -id "$window" _NET_WM_STATE WM_STATE)"
echo "after a minimise: $state"
grep -q 'HIDDEN' <<<"$state" && fail "the window stayed minimised"
xdotool search --onlyvisible --name '^双行窗口屏设置软件' | grep -qx "$window" || fail "the window is no longer shown"
after="$(xdotool getwindowgeometry "$window" | tail -1)"
[ "$before" = "$after" ] || fail "the window changed size: $before, then $after"
echo "check-frame: the caption, the Motif hints and the minimise as meant ($after)"
