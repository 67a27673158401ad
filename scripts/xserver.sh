# Sourced by the scripts that run the programs on an X server of their own.
# start_xvfb NAME SIZE LOG: starts Xvfb with a screen of SIZE (e.g.
# 1280x1024x24), its output to LOG, on a display the server chooses itself
# (-displayfd: it writes the number once it listens, so that two servers
# started at the same moment never race for one name); sets display and
# xvfb_pid. The server keeps running when its last client leaves (-noreset):
# a reset refuses the next client for a moment (the accessibility bus
# launcher comes and goes before the window connects).
# stop_xvfb: ends that server and waits until it has gone.
# own_process_group "$0" "$@": called first, runs the script again as the
# leader of a process group of its own (when it is not one already);
# end_process_group, from its EXIT trap, then ends every process the script
# started and whatever they started, whatever the script's result.
start_xvfb() {
  local said
  said="$(mktemp)"
  display=""
  Xvfb -displayfd 3 -screen 0 "$2" -nolisten tcp -noreset 3>"$said" >"$3" 2>&1 &
  xvfb_pid=$!
  # A sanitized build on a busy machine: the server may take its time.
  for _ in $(seq 1 300); do
    if [ "$(wc -l <"$said")" -ge 1 ]; then
      display=":$(head -n 1 "$said" | tr -d ' ')"
      rm -f "$said"
      return 0
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$said"
  echo "$1: Xvfb did not start: $(tail -n 3 "$3")" >&2
  kill "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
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

own_process_group() {
  local script="$1"
  shift
  [ "$(ps -o pgid= -p $$ | tr -d ' ')" = "$$" ] && return 0
  # Not a group leader, so setsid makes this very process one, and the
  # script starts again in it.
  exec setsid "$BASH" "$script" "$@"
}

end_process_group() {
  local p
  for p in $(pgrep -g $$); do
    [ "$p" = "$$" ] || kill -KILL "$p" 2>/dev/null || true
  done
  return 0
}
