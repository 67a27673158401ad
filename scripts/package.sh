#!/usr/bin/env bash
# Builds the Debian package winscreen_<version>_<arch>.deb and checks it:
# lintian (no errors or warnings allowed) and desktop-file-validate on the
# menu entry.
#   scripts/package.sh                  build build-package/ and the package in it
#   scripts/package.sh --from build     the package from a build that is there
#                                       (CI packages the build its tests ran on)
#   ... --install                       also install it with apt, run it, remove it
set -euo pipefail
cd "$(dirname "$0")/.."
from="" install=""
while [ $# -gt 0 ]; do
  case "$1" in
    --from) from="${2:?--from needs a build folder}"; shift 2 ;;
    --install) install=1; shift ;;
    *) echo "package.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
scripts/install-deps.sh dpkg-dev lintian desktop-file-utils
build="${from:-build-package}"
if [ -z "$from" ]; then
  scripts/configure.sh "$build" -DWINSCREEN_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)"
(cd "$build" && rm -f winscreen_*.deb && cpack -G DEB)
deb="$(ls "$build"/winscreen_*.deb)"
desktop-file-validate data/winscreen.desktop
# lintian prints E: and W: for errors and warnings; both fail the check.
report="$(lintian --allow-root "$deb" 2>&1 || true)"
echo "$report"
if grep -qE '^(E|W):' <<<"$report"; then
  echo "lintian: errors or warnings in $deb" >&2
  exit 1
fi
echo "package: $deb"
if [ -n "$install" ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get install -y "$(realpath "$deb")"
  winscreenctl glyphs --help >/dev/null
  test -f /usr/share/winscreen/WinNoPic/W32-150Y.Txt
  $sudo apt-get remove -y winscreen
  if [ -e /usr/bin/winscreen ] || [ -e /usr/share/winscreen ]; then
    echo "package: files left after removal" >&2
    exit 1
  fi
  echo "package: installed, run and removed"
fi
