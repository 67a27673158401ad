#!/usr/bin/env bash
# Builds the Debian package winscreen_<version>_<arch>.deb in build-package/
# and checks it: lintian (no errors or warnings allowed) and
# desktop-file-validate on the menu entry.
#   scripts/package.sh            build and check
#   scripts/package.sh --install  also install it with apt, run it, remove it
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh dpkg-dev lintian desktop-file-utils
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWINSCREEN_TESTS=OFF
cmake --build build-package -j"$(nproc)"
(cd build-package && rm -f winscreen_*.deb && cpack -G DEB)
deb="$(ls build-package/winscreen_*.deb)"
desktop-file-validate data/winscreen.desktop
# lintian prints E: and W: for errors and warnings; both fail the check.
report="$(lintian --allow-root "$deb" 2>&1 || true)"
echo "$report"
if grep -qE '^(E|W):' <<<"$report"; then
  echo "lintian: errors or warnings in $deb" >&2
  exit 1
fi
echo "package: $deb"
if [ "${1:-}" = --install ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get install -y "./$deb"
  winscreenctl glyphs --help >/dev/null
  test -f /usr/share/winscreen/WinNoPic/W32-150Y.Txt
  $sudo apt-get remove -y winscreen
  if [ -e /usr/bin/winscreen ] || [ -e /usr/share/winscreen ]; then
    echo "package: files left after removal" >&2
    exit 1
  fi
  echo "package: installed, run and removed"
fi
