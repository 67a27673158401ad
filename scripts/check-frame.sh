#!/usr/bin/env bash
# The main window's frame under a real window manager (openbox) on an X
# server of its own: the first place centred by the window's outer height as
# the keyboard centres it (the frame as the window manager draws it), the caption exactly "双行窗口屏设置软件" in every
# property a window manager reads (no application name after it), the Motif
# hints a border and a title and only moving, a minimise asked of the
# window manager and a roll-up undone (the window is still shown, at its
# size); started with a sheet, the hall window clear of the main window's
# port row; started as run.sh starts it, beside the simulator's window.
#   scripts/check-frame.sh [BUILD]     prints what it read; fails naming what differs
#   FRAME_WM=xfwm4 scripts/check-frame.sh [BUILD]   the same under Xfce's compositing manager
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"
# shellcheck source=scripts/xserver.sh
source scripts/xserver.sh
own_process_group scripts/check-frame.sh "$@"
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  stop_xvfb
  end_process_group
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb check-frame 1024x768x24 "$work/xvfb.log"
export DISPLAY="$display"
unset QT_QPA_PLATFORM
# No session bus here, and none to start: D-Bus would start one of its own
# for the window (dbus-launch, forked), which can hang a sanitized build.
export DBUS_SESSION_BUS_ADDRESS=disabled:
# Captions read and printed as UTF-8, whatever locale the caller has.
export LC_ALL=C.UTF-8 LANG=C.UTF-8
# Another window manager where one is at hand: FRAME_WM=xfwm4 (compositing).
case "${FRAME_WM:-openbox}" in
  xfwm4) HOME="$work" xfwm4 --compositor=on --sm-client-disable >"$work/wm.log" 2>&1 & ;;
  *) HOME="$work" openbox --sm-disable >"$work/wm.log" 2>&1 & ;;
esac
pids+=($!)
# The window manager fully started before the window maps: openbox drops a
# map request that comes while it starts, and the window would stay unmapped.
# It says which desktop is showing last, just before it manages windows.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK _NET_SHOWING_DESKTOP 2>/dev/null | grep -q '_NET_SHOWING_DESKTOP.*= ' && break
  sleep 0.1
done
sleep 0.5
HOME="$work" "$build/src/app/winscreen" >"$work/window.log" 2>&1 &
app=$!
pids+=("$app")
# Its window by the process and the caption, compared here (xdotool's own
# pattern matches no Chinese outside a UTF-8 locale); a sanitized build on a
# busy machine takes its time.
window=""
for _ in $(seq 600); do
  for w in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
    [ "$(xdotool getwindowname "$w")" = "双行窗口屏设置软件" ] && window="$w"
  done
  [ -n "$window" ] && break
  sleep 0.1
done
fail() { echo "check-frame: $*" >&2; sed 's/^/check-frame: window: /' "$work/window.log" >&2; exit 1; }
if [ -z "$window" ]; then
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    echo "check-frame: a window shown: $w \"$(xdotool getwindowname "$w")\" (process $(xprop -id "$w" _NET_WM_PID | sed 's/.*= //'))" >&2
  done
  kill -0 "$app" 2>/dev/null || echo "check-frame: the window's process has ended" >&2
  sed 's/^/check-frame: window manager: /' "$work/wm.log" >&2
  fail "no window captioned 双行窗口屏设置软件 alone"
fi
props="$(xprop -id "$window" _NET_WM_NAME WM_NAME _NET_WM_ICON_NAME WM_CLASS _MOTIF_WM_HINTS _NET_WM_ALLOWED_ACTIONS)"
echo "$props"
grep -qx '_NET_WM_ICON_NAME(UTF8_STRING) = "双行窗口屏设置软件"' <<<"$props" || fail "the icon name is not the caption"
grep -qx '_NET_WM_NAME(UTF8_STRING) = "双行窗口屏设置软件"' <<<"$props" || fail "_NET_WM_NAME is not the caption alone"
grep -q '^WM_NAME(.*) = "双行窗口屏设置软件"$' <<<"$props" || fail "WM_NAME is not the caption alone"
# Decorations and functions given (0x3), moving only (0x4), border and title (0x2 | 0x8).
grep -qx '_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x4, 0xa, 0x0, 0x0' <<<"$props" || fail "Motif hints differ"
# The first place: the frame centred on the display by the design's outer
# height (460, the inside keeping its 426) and the frame's own width, as
# opening and closing the keyboard places it.
for _ in $(seq 50); do
  xprop -id "$window" _NET_FRAME_EXTENTS | grep -q = && break
  sleep 0.1
done
sleep 0.5 # the window placed again once its frame is known
read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
[ -n "${bottom:-}" ] || fail "the window manager gave no frame extents"
inside_x="$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left X: *//p')"
inside_y="$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left Y: *//p')"
want_x=$(((1024 - (699 + left + right)) / 2 + left))
want_y=$(((768 - 460) / 2 + top))
echo "frame $left $right $top $bottom; inside at $inside_x,$inside_y (centred: $want_x,$want_y)"
[ "$inside_x,$inside_y" = "$want_x,$want_y" ] || fail "first place $inside_x,$inside_y, not $want_x,$want_y"
before="$(xdotool getwindowgeometry "$window" | tail -1)"
xdotool windowminimize "$window"
sleep 1
state="$(xprop -id "$window" _NET_WM_STATE WM_STATE)"
echo "after a minimise: $state"
grep -q 'HIDDEN' <<<"$state" && fail "the window stayed minimised"
xdotool search --onlyvisible --pid "$app" | grep -qx "$window" || fail "the window is no longer shown"
after="$(xdotool getwindowgeometry "$window" | tail -1)"
[ "$before" = "$after" ] || fail "the window changed size: $before, then $after"
# A roll-up (openbox shades a window on the wheel over its title bar) is
# undone as a minimise is: the window stays whole.
read -r fx fy _ _ < <(xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')
xdotool mousemove "$((fx + 300))" "$((fy - 10))" click 4
sleep 1
state="$(xprop -id "$window" _NET_WM_STATE)"
echo "after a roll-up: $state"
grep -q 'SHADED' <<<"$state" && fail "the window stayed rolled up"
folded="$(xdotool getwindowgeometry "$window" | tail -1)"
[ "$before" = "$folded" ] || fail "the window changed size after a roll-up: $before, then $folded"
echo "check-frame: the first place, the caption, the Motif hints, the minimise and the roll-up as meant ($after)"

# Started with a sheet (three times: it once depended on when the window
# manager framed the main window): the hall window never stands over the main
# window's port row and status bar (from 打开通讯口 down: 328 pixels down its
# inside at 1x, as the window is laid out).
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
outer() { # WINDOW: the frame's left top right bottom
  local x y w h l r t b
  read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  echo "$((x - l)) $((y - t)) $((x + w + r)) $((y + h + b))"
}
for start in 1 2 3; do
  HOME="$work" "$build/src/app/winscreen" --sheet tests/fixtures/sheets/hall.csv >"$work/window.log" 2>&1 &
  app=$!
  pids+=("$app")
  main="" hall=""
  for _ in $(seq 600); do
    for w in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
      case "$(xdotool getwindowname "$w")" in
        双行窗口屏设置软件) main="$w" ;;
        现场批量设置) hall="$w" ;;
      esac
    done
    [ -n "$main" ] && [ -n "$hall" ] && xprop -id "$hall" _NET_FRAME_EXTENTS | grep -q = && break
    sleep 0.1
  done
  [ -n "$main" ] && [ -n "$hall" ] || fail "start $start: the main window and the hall window were not both shown"
  sleep 1 # the windows settled
  read -r ml mt mr mb < <(outer "$main")
  read -r hl ht hr hb < <(outer "$hall")
  iy=$(xwininfo -id "$main" | awk '/Absolute upper-left Y/{print $NF}')
  clear_top=$((iy + 328))
  echo "start $start: main $ml,$mt-$mr,$mb; hall $hl,$ht-$hr,$hb; port row from y $clear_top"
  if [ "$hr" -gt "$ml" ] && [ "$hl" -lt "$mr" ] && [ "$hb" -gt "$clear_top" ] && [ "$ht" -lt "$mb" ]; then
    fail "start $start: the hall window stands over the main window's port row"
  fi
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
done
echo "check-frame: the hall window clear of the port row on three starts with a sheet"

# As run.sh starts them: the simulated screen, then the tool. The tool's
# window opens beside the simulator's (which tells where it is), not over it.
HOME="$work" "$build/src/sim/winscreen-sim" >"$work/sim.log" 2>&1 &
sim=$!
pids+=("$sim")
framed_window() { # PID [XDOTOOL ARGS]: that process's first shown window, once framed
  local w=""
  for _ in $(seq 600); do
    w="$(xdotool search --onlyvisible --pid "$@" 2>/dev/null | head -n 1 || true)"
    [ -n "$w" ] && xprop -id "$w" _NET_FRAME_EXTENTS | grep -q = && break
    sleep 0.1
  done
  echo "$w"
}
simw="$(framed_window "$sim")"
[ -n "$simw" ] || fail "the simulator's window was not shown"
sleep 2 # its place told
HOME="$work" "$build/src/app/winscreen" >"$work/window.log" 2>&1 &
app=$!
pids+=("$app")
main="$(framed_window "$app" --name '双行窗口屏设置软件')"
[ -n "$main" ] || fail "the main window was not shown beside the simulator"
sleep 1
read -r sl st sr sb < <(outer "$simw")
read -r ml mt mr mb < <(outer "$main")
over_w=$(( (mr < sr ? mr : sr) - (ml > sl ? ml : sl) ))
over_h=$(( (mb < sb ? mb : sb) - (mt > st ? mt : st) ))
[ "$over_w" -lt 0 ] && over_w=0
[ "$over_h" -lt 0 ] && over_h=0
covered=$(( 100 * over_w * over_h / ((sr - sl) * (sb - st)) ))
echo "simulator $sl,$st-$sr,$sb; main $ml,$mt-$mr,$mb; $covered % of the simulator's window under the main window"
[ "$sl" -ge 0 ] && [ "$st" -ge 0 ] && [ "$sr" -le 1024 ] && [ "$sb" -le 768 ] ||
  fail "the simulator's window is not wholly on the display"
[ "$ml" -ge 0 ] && [ "$mt" -ge 0 ] && [ "$mr" -le 1024 ] && [ "$mb" -le 768 ] ||
  fail "the main window is not wholly on the display beside the simulator"
# Its screen's picture (the upper half of its window) in sight.
if [ "$mr" -gt "$sl" ] && [ "$ml" -lt "$sr" ] && [ "$mt" -lt "$(( st + (sb - st) / 2 ))" ]; then
  fail "the main window stands over the simulator's screen"
fi
echo "check-frame: the main window beside the simulator's as run.sh starts them"
