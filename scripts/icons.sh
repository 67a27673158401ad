#!/usr/bin/env bash
# Draws the icon's PNG sizes from data/icons/winscreen.svg, the 16 px one from
# winscreen-16.svg, drawn pixel by pixel for that size (needs rsvg-convert,
# Debian package librsvg2-bin). The PNGs are kept in the tree, so a build
# needs no SVG renderer; run this after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
rsvg-convert -w 16 -h 16 winscreen-16.svg -o winscreen-16.png
for size in 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" winscreen.svg -o "winscreen-$size.png"
done
