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
  bad=()
  for f in "${files[@]}"; do
    "$format" --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
  done
  if [ "${#bad[@]}" -ne 0 ]; then
    echo "format: ${#bad[@]} file(s) not as .clang-format lays them out (run scripts/format.sh):" >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
  fi
  echo "format: every source as .clang-format lays it out (${#files[@]} files)"
else
  "$format" -i "${files[@]}"
fi
