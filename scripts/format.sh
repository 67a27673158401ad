#!/usr/bin/env bash
# The sources as the project's .clang-format lays them out.
#   scripts/format.sh           formats every C++ source and header in place
#   scripts/format.sh --check   changes nothing; fails naming each file that is not formatted
set -euo pipefail
cd "$(dirname "$0")/.."
format="$(command -v clang-format || command -v clang-format-14 || true)"
if [ -z "$format" ]; then
  echo "format: clang-format is not installed (Debian package clang-format)" >&2
  exit 2
fi
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  # Many files a run, a run a core: clang-format names each place it would
  # change ("FILE:LINE:COLUMN: error: code should be clang-formatted").
  status=0
  said="$(printf '%s\0' "${files[@]}" |
    xargs -0 -n 40 -P "$(nproc)" "$format" --dry-run --Werror 2>&1 >/dev/null)" || status=$?
  mapfile -t bad < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$said" | sort -u)
  if [ "${#bad[@]}" -ne 0 ]; then
    echo "format: ${#bad[@]} file(s) not as .clang-format lays them out (run scripts/format.sh):" >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
  fi
  if [ "$status" -ne 0 ]; then
    echo "format: clang-format failed:" >&2
    echo "$said" >&2
    exit 2
  fi
  echo "format: every source as .clang-format lays it out (${#files[@]} files)"
else
  printf '%s\0' "${files[@]}" | xargs -0 -n 40 -P "$(nproc)" "$format" -i
fi
