# Sourced by the scripts that run the programs on an X server of their own.
# start_xvfb NAME FIRST LAST SIZE LOG: starts Xvfb on the first free display
# number from FIRST to LAST with a screen of SIZE (e.g. 1280x1024x24), its
# output to LOG; sets display and xvfb_pid, and waits until it listens.
start_xvfb() {
  local n
  display=""
  for n in $(seq "$2" "$3"); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
  done
  [ -n "$display" ] || { echo "$1: no free X display" >&2; exit 2; }
  Xvfb "$display" -screen 0 "$4" -nolisten tcp >"$5" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
}
