#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing winscreen
# need, when they are missing, and any further packages named on the command
# line. Safe to run again: installed packages are left alone.
set -euo pipefail

packages=(
  cmake g++ make ninja-build pkg-config
  qt6-base-dev qt6-serialport-dev libgl-dev
  qt6-qpa-plugins            # offscreen platform for the tests and the benchmark
  fonts-arphic-ukai          # the KaiTi-style face the window is drawn in
  fonts-wqy-microhei         # the scalable Chinese face the sans texts fall back on
  libfontconfig-dev          # the window reads the font configuration while it connects to the display
  libxtst-dev                # the on-screen keyboard's keys through the X server
  xvfb                       # the X11 keyboard and install tests run on a virtual X server
  xdotool                    # the install test clicks and types in the installed window
  openbox x11-utils          # the window's frame checked under a real window manager (xprop reads its hints)
  desktop-file-utils         # desktop-file-validate checks the menu entry
  appstream                  # appstreamcli validates the software centres' description
  zlib1g-dev                 # winscreenctl reads the gzip-compressed bitmap fonts
  libquazip1-qt6-dev         # winscreenctl reads .xlsx workbooks (zip archives of XML)
  libsqlite3-dev sqlite3     # the record of hall runs (SQLite); sqlite3 reads it in the tests
  poppler-utils              # the report tests read the PDF back (pdftotext, pdfinfo, pdffonts); the docs picture of its first page
  acl                        # the sheet-save tests give a sheet an ACL and read it back (setfacl, getfacl)
  xfonts-terminus xfonts-base  # bitmap fonts for the window-number glyphs
  xfonts-wqy                 # the simulated screen's 16 x 16 Chinese bitmap face
  ser2net                    # the network serial tests run the tool through a real server
  qt6-translations-l10n      # Qt's own texts in Chinese (message-box buttons, file dialogs)
  qt6-l10n-tools qt6-tools-dev  # lupdate and lrelease: the tool's Chinese catalogue
  libreoffice-calc-nogui python3-openpyxl  # the sheet tests: spreadsheets made and read by real spreadsheet programs
  at-spi2-core python3-pyatspi dbus  # the accessibility test reads the windows over AT-SPI, as a screen reader does
  clang-format               # the sources kept as .clang-format lays them out (scripts/format.sh)
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
