#!/usr/bin/env bash
# Draws the icon's PNG sizes from data/icons/winscreen.svg (needs rsvg-convert,
# Debian package librsvg2-bin). The PNGs are kept in the tree, so a build
# needs no SVG renderer; run this after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" winscreen.svg -o "winscreen-$size.png"
done
