#!/usr/bin/env bash
# Brings translations/winscreen_zh_CN.ts up to date with the texts of the
# sources (tr() and QCoreApplication::translate); texts no longer used are
# dropped. New texts arrive unfinished: translate them, then build.
#   scripts/lupdate.sh            update the catalogue
#   scripts/lupdate.sh --check    fail when a text has no Chinese translation
#                                 or the catalogue is behind the sources (changes nothing)
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate="$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)"
ts=translations/winscreen_zh_CN.ts
target="$ts"
if [ "${1:-}" = "--check" ]; then
  target="$(mktemp --suffix=.ts)"
  trap 'rm -f "$target"' EXIT
  cp "$ts" "$target"
fi
"$lupdate" -silent -no-obsolete -locations none -source-language en -target-language zh_CN src -ts "$target"
if [ "${1:-}" = "--check" ]; then
  if ! cmp -s "$ts" "$target"; then
    echo "translations/winscreen_zh_CN.ts is behind the sources: run scripts/lupdate.sh and translate" >&2
    diff -u "$ts" "$target" | head -40 >&2 || true
    exit 1
  fi
  unfinished=$(grep -c 'type="unfinished"' "$ts" || true)
  if [ "$unfinished" -ne 0 ]; then
    echo "translations/winscreen_zh_CN.ts: $unfinished text(s) without a Chinese translation:" >&2
    grep -B2 'type="unfinished"' "$ts" | grep '<source>' | head -20 >&2
    exit 1
  fi
  echo "translations: every text has its Chinese translation"
fi
