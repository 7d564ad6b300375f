#!/usr/bin/env bash
# Renders the program's icons from icon.svg. The rendered files are committed, so only
# someone who changes the drawing runs this; `scripts/bootstrap icons` installs its tools
# (rsvg-convert, icotool, png2icns).
set -euo pipefail
cd "$(dirname "$0")"
sizes=$(mktemp -d)
trap 'rm -rf "$sizes"' EXIT

render() { rsvg-convert --width "$1" --height "$1" icon.svg --output "$2"; }

render 32 32x32.png
render 128 128x128.png
render 256 128x128@2x.png

for size in 16 24 32 48 64 128 256 512; do
    render "$size" "$sizes/$size.png"
done
# Windows wants the small sizes as bitmaps and 256 as an embedded PNG.
icotool --create --output icon.ico "$sizes"/{16,24,32,48,64,128}.png --raw "$sizes/256.png"
png2icns icon.icns "$sizes"/{16,32,48,128,256,512}.png > /dev/null
