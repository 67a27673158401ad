#!/usr/bin/env bash
# Draws the icon's PNG sizes: 16, 24, 32 and 48 px pixel by pixel
# (scripts/icons.py, Python's standard library, which writes each size's SVG
# too), 64 px and up from data/icons/winscreen.svg (needs rsvg-convert, Debian
# package librsvg2-bin). The PNGs are kept in the tree, so a build needs no
# SVG renderer; run this after changing either.
set -euo pipefail
here="$(dirname "$0")"
python3 "$here/icons.py"
cd "$here/../data/icons"
for size in 64 128 256; do
  rsvg-convert -w "$size" -h "$size" winscreen.svg -o "winscreen-$size.png"
done
