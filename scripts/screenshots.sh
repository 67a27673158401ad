#!/usr/bin/env bash
# Makes every picture in docs/ from the running programs, so that none can
# fall behind what they draw: the window, its keyboard, its log window and
# its question box (in both languages, at 1x, 1.5x and 2x, under a dark
# palette), the simulated screens, the glyph sheet, a hall run's handover
# report and the input-method check.
#   scripts/screenshots.sh [BUILD]    BUILD: the build folder (default build)
# Each program runs on an X server of the script's own (Xvfb) with a home and
# runtime folder of its own; xdotool clicks and types as an operator would, at
# the places the window's own layout gives (tests/layout_probe), and xwd takes
# the pictures (netpbm turns them into PNG). Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/xserver.sh
. scripts/xserver.sh
own_process_group scripts/screenshots.sh "$@"
root="$(pwd)"
build="${1:-build}"
docs="$root/docs"

scripts/install-deps.sh xvfb xdotool x11-apps netpbm qt6ct poppler-utils >/dev/null
cmake --build "$build" --target winscreen winscreenctl winscreen-sim layout_probe >/dev/null
window_program="$root/$build/src/app/winscreen"
ctl="$root/$build/src/ctl/winscreenctl"
sim="$root/$build/src/sim/winscreen-sim"

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  end_process_group
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb screenshots 1800x1400x24 "$work/xvfb.log"
pids+=("$xvfb_pid")

mkdir -p "$work/home" "$work/runtime" "$work/run"
chmod 700 "$work/runtime"
export DISPLAY="$display" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config"
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8
# The programs' language (given to each program: this shell keeps C, as the
# machine may have no Chinese locale installed, which the programs do not need).
ui=C.UTF-8
unset WAYLAND_DISPLAY QT_SCALE_FACTOR QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE

# Where the window's controls are: "name x y" at 1x.
declare -A at_x at_y
while read -r name x y; do
  at_x[$name]=$x
  at_y[$name]=$y
done < <("$root/$build/tests/layout_probe" 2>/dev/null)

scale=1
click() { # WINDOW CONTROL
  local x y
  x=$(awk -v v="${at_x[$2]}" -v s="$scale" 'BEGIN { printf "%d", v * s }')
  y=$(awk -v v="${at_y[$2]}" -v s="$scale" 'BEGIN { printf "%d", v * s }')
  xdotool mousemove --window "$1" "$x" "$y" click 1
  sleep 0.3
}
# Keys go where the keyboard focus is (the X server's own events, as from a
# keyboard): the pointer is put on the window and the window given the focus first.
type_into() { # WINDOW CONTROL TEXT
  click "$1" "$2"
  xdotool key ctrl+a
  xdotool type --delay 20 "$3"
  sleep 0.2
}
key() { # WINDOW KEY
  xdotool mousemove --window "$1" 30 30
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool key "$2"
  sleep 0.4
}
window_named() { # PID TITLE: that process's window whose title begins with TITLE
  # (compared here: xdotool's own pattern does not match Chinese titles)
  local w
  for _ in $(seq 1 100); do
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
      [[ "$(xdotool getwindowname "$w")" == "$2"* ]] && { echo "$w"; return; }
    done
    sleep 0.1
  done
  echo "screenshots: no window \"$2\"" >&2
  return 1
}
shot() { # WINDOW FILE: the window as drawn
  sleep 0.6
  xwd -silent -id "$1" | xwdtopnm 2>/dev/null | pnmtopng >"$2"
  echo "screenshots: $(basename "$2")"
}
shot_area() { # X Y WIDTH HEIGHT FILE: that part of the screen (windows side by side)
  sleep 0.6
  xwd -silent -root | xwdtopnm 2>/dev/null | pnmcut -left "$1" -top "$2" -width "$3" -height "$4" | pnmtopng >"$5"
  echo "screenshots: $(basename "$5")"
}
shot_with_box() { # WINDOW BOX FILE: the window with the box over it, each read
  # from its own window (the box's contents, drawn in a visual of its own, are
  # not in the screen's picture of the root window)
  sleep 0.8
  local wx wy bx by
  read -r wx wy _ _ < <(geometry "$1")
  read -r bx by _ _ < <(geometry "$2")
  xwd -silent -id "$1" | xwdtopnm 2>/dev/null >"$work/window.pnm"
  xwd -silent -id "$2" | xwdtopnm 2>/dev/null >"$work/box.pnm"
  pnmpaste "$work/box.pnm" "$((bx - wx))" "$((by - wy))" "$work/window.pnm" | pnmtopng >"$3"
  echo "screenshots: $(basename "$3")"
}
geometry() { # WINDOW: "x y width height"
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y $WIDTH $HEIGHT"
}
start_sim() { # ARGS: starts winscreen-sim, sets sim_pid and sim_port
  LANG=$ui LC_ALL=$ui "$sim" "$@" >"$work/sim.out" 2>"$work/sim.err" &
  sim_pid=$!
  pids+=("$sim_pid")
  local pattern='(/dev/|tcp://)[^ ，。）]*'
  for _ in $(seq 1 100); do grep -qE "$pattern" "$work/sim.out" 2>/dev/null && break; sleep 0.1; done
  sim_port="$(grep -oE "$pattern" "$work/sim.out" | head -1)"
  [ -n "$sim_port" ] || { echo "screenshots: the simulator did not start:" >&2; cat "$work/sim.err" >&2; exit 1; }
}
settled() { # FILE: waits until the simulator has written it and written no more for a moment
  for _ in $(seq 1 100); do [ -s "$1" ] && break; sleep 0.1; done
  local before=""
  while [ "$(stat -c %Y.%s "$1" 2>/dev/null)" != "$before" ]; do before="$(stat -c %Y.%s "$1" 2>/dev/null)"; sleep 0.7; done
}
stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }
start_window() { # [ARGS]: starts winscreen in a working folder of its own, sets win_pid and win
  (cd "$work/run" && LANG=$ui LC_ALL=$ui exec "$window_program" "$@") >"$work/window.log" 2>&1 &
  win_pid=$!
  pids+=("$win_pid")
  win="$(xdotool search --sync --onlyvisible --pid "$win_pid" | head -1)"
  xdotool windowmove "$win" 0 0
  sleep 0.8
}
run_hall() { # clicks the hall window's 运行 (the first button of its bottom row), waits for the run
  sleep 0.5
  local hall_h
  read -r _ _ _ hall_h < <(geometry "$hall")
  xdotool mousemove --window "$hall" "$((40 * scale))" "$((hall_h - 18 * scale))" click 1
  sleep 16 # the missing screen: four tries of 3 s
  xdotool mousemove --window "$hall" 1 1 # no pointer's tip over the rows
  sleep 0.5
}
open_port() { # PORT
  type_into "$win" ComboBox1 "$1"
  click "$win" OpenCom
  sleep 0.5
}

# 1. The window, its keyboard and its log window, in English (C).
start_sim --headless --address 254
start_window
open_port "$sim_port"
click "$win" Button2  # 发送测试数据: the upper stored text
click "$win" Button1  # the call text
sleep 0.5
shot "$win" "$docs/window.png"
click "$win" Button5  # 屏幕键盘
shot "$win" "$docs/window-keyboard.png"
key "$win" Escape
key "$win" ctrl+l
shot "$(window_named "$win_pid" 'Traffic log')" "$docs/logwindow-c.png"
stop "$win_pid"

# 2. The same in Chinese: the log window and the question of 修改参数.
ui=zh_CN.UTF-8
start_window
open_port "$sim_port"
click "$win" Button2
click "$win" Button1
key "$win" ctrl+l
log="$(window_named "$win_pid" 通讯记录)"
shot "$log" "$docs/logwindow-zh.png"
key "$log" Escape
sleep 0.3
click "$win" Button10  # 修改参数: "您是否要修改窗口屏参数?"
shot_with_box "$win" "$(window_named "$win_pid" 双行屏测试)" "$docs/confirm-zh.png"
stop "$win_pid"

# 3. Chinese at every scale: the window with its question box at 1x, 1.5x, 2x.
for scale in 1 1.5 2; do
  export QT_SCALE_FACTOR=$scale
  start_window
  click "$win" RadioButton4  # 全彩单元板
  click "$win" Button10
  shot_with_box "$win" "$(window_named "$win_pid" 双行屏测试)" "$docs/window-zh-${scale}x.png"
  stop "$win_pid"
done
scale=1
unset QT_SCALE_FACTOR

# 4. A dark desktop palette (qt6ct's "darker" scheme): the window and its log window.
mkdir -p "$XDG_CONFIG_HOME/qt6ct"
cat >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf" <<'CONF'
[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
style=Fusion
CONF
export QT_QPA_PLATFORMTHEME=qt6ct
start_window
open_port "$sim_port"
click "$win" Button2
key "$win" ctrl+l
log="$(window_named "$win_pid" 通讯记录)"
xdotool windowmove "$log" 0 "$(($(geometry "$win" | cut -d' ' -f4) + 4))"
sleep 0.3
read -r _ _ w h < <(geometry "$win")
read -r _ ly lw lh < <(geometry "$log")
shot_area 0 0 "$(( w > lw ? w : lw ))" "$((ly + lh))" "$docs/window-dark.png"
stop "$win_pid"
unset QT_QPA_PLATFORMTHEME
stop "$sim_pid"

# 5. The window on a network line, beside the simulator's own window (English),
# and the simulator's window in Chinese.
ui=C.UTF-8
start_sim --listen tcp://127.0.0.1:0 --address 254
simwin="$(xdotool search --sync --onlyvisible --pid "$sim_pid" | head -1)"
xdotool windowmove "$simwin" 0 0
start_window
read -r _ _ sw sh < <(geometry "$simwin")
xdotool windowmove "$win" 0 "$sh"
sleep 0.3
open_port "$sim_port"
click "$win" Button1
click "$win" Button2
sleep 0.5
read -r _ _ w h < <(geometry "$win")
shot_area 0 0 "$(( w > sw ? w : sw ))" "$((sh + h))" "$docs/window-tcp.png"
stop "$win_pid"
stop "$sim_pid"

ui=zh_CN.UTF-8
start_sim --listen tcp://127.0.0.1:0 --address 254
simwin="$(xdotool search --sync --onlyvisible --pid "$sim_pid" | head -1)"
"$ctl" send --port "$sim_port" --address 254 --line upper-stored --text 存储信息一 >/dev/null
shot "$simwin" "$docs/sim-zh.png"
stop "$sim_pid"
ui=C.UTF-8

# 6. The simulated screens' own pictures (--snapshot): the first example, a
# window-number glyph, and the README's hall after its sheet.
glyphs="$work/run/WinNoPic"
"$ctl" glyphs --out "$glyphs" --from 1 --to 150 --kinds 2,3 --sheet "$docs/glyphs-32.png" >/dev/null
echo "screenshots: glyphs-32.png"

start_sim --headless --address 1 --snapshot "$work/example1.png"
"$ctl" send --port "$sim_port" --address 1 --line upper-stored --text 存储信息一 >/dev/null
settled "$work/example1.png"
stop "$sim_pid"
cp "$work/example1.png" "$docs/sim-example1.png" && echo "screenshots: sim-example1.png"

start_sim --headless --address 1 --snapshot "$work/glyph12.png"
"$ctl" glyph --port "$sim_port" --address 1 --window 12 --kind 2 --folder "$glyphs" >/dev/null
settled "$work/glyph12.png"
stop "$sim_pid"
cp "$work/glyph12.png" "$docs/sim-glyph-12.png" && echo "screenshots: sim-glyph-12.png"

start_sim --headless --address 1,2,3 --snapshot "$work/hall.png"
cat >"$work/run/hall.csv" <<'CSV'
address,new-address,window,glyph-kind,window-colour,upper-stored,lower-call
1,11,5,2,1,业务一,请@X号
2,12,6,2,2,业务二,请@X号
3,13,7,2,3,业务三,请@X号
CSV
(cd "$work/run" && "$ctl" site hall.csv --port "$sim_port" --folder "$glyphs" >/dev/null)
settled "$work/hall.png"
stop "$sim_pid"
cp "$work/hall.png" "$docs/sim-hall.png" && echo "screenshots: sim-hall.png"

# 7. The hall window after a run, in Chinese, its sheet headed as the window
# captions the values: three screens confirmed, one that is not there, a row
# refused (an address out of range).
start_sim --headless --address 1,2,3
cat >"$work/run/site.csv" <<'CSV'
原屏地址,新屏地址,窗口号颜色,上行上电信息（存储）,下行临时信息（呼叫信息）
1,11,1,业务一,请@X号
2,12,2,业务二,请@X号
3,13,3,业务三,请@X号
4,14,1,业务四,请@X号
300,15,1,业务五,请@X号
CSV
ui=zh_CN.UTF-8
start_window --sheet site.csv
win="$(window_named "$win_pid" 双行窗口屏)"
hall="$(window_named "$win_pid" 现场批量设置)"
xdotool windowmove "$win" 0 0
xdotool windowmove "$hall" 0 "$(($(geometry "$win" | cut -d' ' -f4) + 4))"
open_port "$sim_port"
key "$hall" Return # the focus is on the rows once the sheet is read: nothing runs
run_hall
shot "$hall" "$docs/hall-zh.png"
stop "$win_pid"
stop "$sim_pid"
ui=C.UTF-8

# 7c. The hall window after a run on the full template (every column the
# window has), at 1x and 2x, in the light palette and the dark one: the
# results beside the rows' numbers, the detail under the table.
"$ctl" template "$work/run/full.csv" >/dev/null
{
  head -n 1 "$work/run/full.csv"
  row=$(sed -n 2p "$work/run/full.csv")
  for a in 1 2 3 4 300; do
    # The example row with its addresses: old a, new a+10 (300 is refused).
    echo "$row" | awk -F, -v OFS=, -v a="$a" '{ $2 = a; $3 = a + 10; print }'
  done
} >"$work/run/full-hall.csv"
rm -f "$work/run/full.csv"
ui=zh_CN.UTF-8
for look in 1x 1x-dark 2x 2x-dark; do
  start_sim --headless --address 1,2,3
  scale=1
  case "$look" in 2x*) scale=2 && export QT_SCALE_FACTOR=2 ;; esac
  case "$look" in *dark) export QT_QPA_PLATFORMTHEME=qt6ct ;; esac
  start_window --sheet full-hall.csv
  win="$(window_named "$win_pid" 双行窗口屏)"
  hall="$(window_named "$win_pid" 现场批量设置)"
  # The port opened on the main window, the hall window out of its way meanwhile.
  xdotool windowmove "$win" 0 0
  xdotool windowmove "$hall" 0 "$(($(geometry "$win" | cut -d' ' -f4) + 4))"
  open_port "$sim_port"
  xdotool windowmove "$hall" 0 0
  run_hall
  shot "$hall" "$docs/hall-full-$look.png"
  stop "$win_pid"
  stop "$sim_pid"
  unset QT_SCALE_FACTOR QT_QPA_PLATFORMTHEME
done
scale=1
ui=C.UTF-8

# 7b. That run's handover report, as the customer gets it: the first page of
# its PDF (the record is the window's, in this script's home).
(cd "$work/run" && "$ctl" report last --out report.pdf --site 城东支行营业厅 \
  --customer 某银行城东支行 >/dev/null)
pdftoppm -png -r 80 -f 1 -l 1 -singlefile "$work/run/report.pdf" "$work/report"
cp "$work/report.png" "$docs/report-zh.png" && echo "screenshots: report-zh.png"

# 8. The window as a window manager frames it (openbox): its caption alone,
# a border and a title bar, and the window only moved from it.
if command -v openbox >/dev/null; then
  HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  sleep 1
  start_window
  win="$(window_named "$win_pid" 双行窗口屏)"
  xdotool windowmove "$win" 40 40 # its frame on the screen too
  sleep 1
  read -r ix iy iw ih < <(xwininfo -id "$win" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
  read -r left right top bottom < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  shot_area "$((ix - left))" "$((iy - top))" "$((iw + left + right))" "$((ih + top + bottom))" "$docs/window-openbox.png"
  stop "$win_pid"
fi

# 9. 你 typed on the panel through Fcitx 5 (its own X server and profile).
WINSCREEN_IME_PICTURE="$docs/ime-ni.png" scripts/check-ime.sh "$build" >/dev/null
echo "screenshots: ime-ni.png"
