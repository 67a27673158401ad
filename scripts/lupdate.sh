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
known=""
if [ "${1:-}" != "--check" ]; then
  # A text that moved to another class keeps its translation: what each
  # source text was translated as, before the catalogue is brought up to date.
  known="$(mktemp)"
  trap 'rm -f "$known"' EXIT
  cp "$ts" "$known"
fi
"$lupdate" -silent -no-obsolete -locations none -source-language en -target-language zh_CN src -ts "$target"
if [ -n "$known" ]; then
  python3 - "$known" "$ts" <<'PY'
import re, sys
old = open(sys.argv[1], encoding="utf-8").read()
new = open(sys.argv[2], encoding="utf-8").read()
message = re.compile(r"<message>\s*<source>(.*?)</source>\s*<translation( type=\"unfinished\")?>(.*?)</translation>", re.S)
done = {m.group(1): m.group(3) for m in message.finditer(old) if not m.group(2) and m.group(3)}
carried = 0
def carry(m):
    global carried
    if m.group(2) and m.group(1) in done:
        carried += 1
        return m.group(0)[: m.start(2) - m.start(0)] + ">" + done[m.group(1)] + "</translation>"
    return m.group(0)
new = message.sub(carry, new)
open(sys.argv[2], "w", encoding="utf-8").write(new)
if carried:
    print(f"lupdate: {carried} moved text(s) kept their translation")
PY
fi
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
