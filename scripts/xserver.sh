# Sourced by the scripts that run the programs on an X server of their own.
# start_xvfb NAME FIRST LAST SIZE LOG: starts Xvfb on the first free display
# number from FIRST to LAST with a screen of SIZE (e.g. 1280x1024x24), its
# output to LOG; sets display and xvfb_pid, and waits until it listens. A
# number another server holds (or is still giving up) is passed over. The
# server keeps running when its last client leaves (-noreset): a reset
# refuses the next client for a moment (the accessibility bus launcher comes
# and goes before the window connects).
# stop_xvfb: ends that server and waits until it has gone, so that the next
# run does not meet its socket half removed.
start_xvfb() {
  local n
  display=""
  xvfb_pid=""
  for n in $(seq "$2" "$3"); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "$4" -nolisten tcp -noreset >"$5" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
      kill -0 "$xvfb_pid" 2>/dev/null || break
      # The lock names this server once it owns the number; the socket then listens.
      if [ -S "/tmp/.X11-unix/X$n" ] && [ "$(tr -d ' ' <"/tmp/.X$n-lock" 2>/dev/null)" = "$xvfb_pid" ]; then
        display=":$n"
        return 0
      fi
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  done
  echo "$1: no free X display from :$2 to :$3" >&2
  exit 2
}

stop_xvfb() {
  if [ -n "${xvfb_pid:-}" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  fi
  return 0
}
