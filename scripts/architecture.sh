#!/usr/bin/env bash
# The house drawn from its includes: each source folder's arrows (the other
# folders it includes from) and the floor it stands on (one above the highest
# floor it uses; base stands on the first). docs/architecture.md holds what
# this prints, between its markers.
#   scripts/architecture.sh            print the picture
#   scripts/architecture.sh --write    put it into docs/architecture.md
#   scripts/architecture.sh --check    fail when the document differs, or an
#                                      include runs in a circle
set -euo pipefail
cd "$(dirname "$0")/.."
doc=docs/architecture.md
begin='<!-- drawn by scripts/architecture.sh: begin -->'
end='<!-- drawn by scripts/architecture.sh: end -->'

declare -A uses floor
folders=()
for dir in src/*/; do
  d=$(basename "$dir")
  folders+=("$d")
  uses[$d]=$(grep -rhoE '^#include "[a-z]+/' "$dir" | sed -E 's/^#include "([a-z]+)\//\1/' | sort -u | grep -vx "$d" | tr '\n' ' ' || true)
done

# Floors: repeat until every folder has one; a pass that places none means a circle.
placed=0
while [ "$placed" -lt "${#folders[@]}" ]; do
  progress=0
  for d in "${folders[@]}"; do
    [ -n "${floor[$d]:-}" ] && continue
    top=0 ready=1
    for u in ${uses[$d]}; do
      if [ -z "${floor[$u]:-}" ]; then ready=0; break; fi
      [ "${floor[$u]}" -gt "$top" ] && top=${floor[$u]}
    done
    if [ "$ready" = 1 ]; then floor[$d]=$((top + 1)); placed=$((placed + 1)); progress=1; fi
  done
  if [ "$progress" = 0 ]; then
    echo "architecture.sh: the includes run in a circle among:" >&2
    for d in "${folders[@]}"; do [ -z "${floor[$d]:-}" ] && echo "  $d -> ${uses[$d]}" >&2; done
    exit 1
  fi
done

# The windows of app/ and the files of each: a window includes another's
# header only through what is named here (the main window opens the others,
# which know it only as the interfaces it implements, portlender.h).
declare -A window_of=([form1]=main [form1_ui]=main [form1_keyboard]=main [form1_port]=main
                      [hallwindow]=hall [hallwindow_ui]=hall [halltable]=hall [logwindow]=log)
window_opens="main:hallwindow.h main:logwindow.h"
window_faults=""
for f in src/app/*.cpp src/app/*.h; do
  from=${window_of[$(basename "${f%.*}")]:-}
  [ -n "$from" ] || continue
  for inc in $(grep -hoE '^#include "app/[a-z0-9_]+\.h"' "$f" | sed -E 's/^#include "app\/(.*)"/\1/'); do
    to=${window_of[${inc%.h}]:-}
    [ -n "$to" ] && [ "$to" != "$from" ] || continue
    case " $window_opens " in *" $from:$inc "*) continue ;; esac
    window_faults+="  $f includes app/$inc (the $to window's)"$'\n'
  done
done

picture() {
  echo '| floor | folders |'
  echo '|---|---|'
  local highest=0
  for d in "${folders[@]}"; do [ "${floor[$d]}" -gt "$highest" ] && highest=${floor[$d]}; done
  for ((f = 1; f <= highest; f++)); do
    local on=()
    for d in "${folders[@]}"; do [ "${floor[$d]}" = "$f" ] && on+=("\`$d\`"); done
    echo "| $f | ${on[*]} |"
  done
  echo
  echo '| folder | includes from |'
  echo '|---|---|'
  local arrows=0
  for d in "${folders[@]}"; do
    local to=()
    for u in ${uses[$d]}; do to+=("\`$u\`"); arrows=$((arrows + 1)); done
    echo "| \`$d\` | ${to[*]:-none} |"
  done
  echo
  echo "${#folders[@]} folders on $highest floors, $arrows arrows, every one down to a lower floor."
  echo
  echo "The windows of \`app\`: the main window (\`form1*\`) opens the hall window (\`hallwindow.h\`) and the"
  echo "log window (\`logwindow.h\`); neither includes anything of the main window, which they know only as"
  echo "the interfaces it implements (\`portlender.h\`). Checked with the floors."
}

case "${1:-}" in
  "")
    picture ;;
  --write|--check)
    if [ -n "$window_faults" ]; then
      printf 'architecture.sh: a window includes another window'"'"'s header:\n%s' "$window_faults" >&2
      exit 1
    fi
    drawn=$(picture)
    current=$(awk -v b="$begin" -v e="$end" '$0 == e { inside = 0 } inside { print } $0 == b { inside = 1 }' "$doc")
    if [ "$1" = --check ]; then
      if [ "$drawn" != "$current" ]; then
        echo "$doc does not show the house as its includes draw it: run scripts/architecture.sh --write" >&2
        diff <(echo "$current") <(echo "$drawn") >&2 || true
        exit 1
      fi
      echo "architecture: $doc shows the includes as they are"
    else
      tmp=$(mktemp) picture_file=$(mktemp)
      echo "$drawn" > "$picture_file"
      awk -v b="$begin" -v e="$end" -v f="$picture_file" '
        $0 == b { print; while ((getline line < f) > 0) print line; skip = 1; next }
        $0 == e { skip = 0 }
        !skip { print }' "$doc" > "$tmp"
      rm -f "$picture_file"
      mv "$tmp" "$doc"
    fi ;;
  *)
    echo "usage: scripts/architecture.sh [--write|--check]" >&2; exit 2 ;;
esac
