#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders trivane.svg to the PNG icon sizes in icons/.
# Needs rsvg-convert (Debian package librsvg2-bin). Run from anywhere.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
svg="$here/trivane.svg"
out="$here/icons"
mkdir -p "$out"

render() { # size, extra CSS rules or empty
    sed "s|/\* size-variant \*/|$2|" "$svg" |
        rsvg-convert --width "$1" --height "$1" --format png --output "$out/trivane-$1.png"
}

# Up to 32 px the diagram's circle and thin shafts blur into the background,
# so those sizes switch to the bolder drawing kept in the same SVG. The shaft
# widths put the vertical phase-A shaft on whole pixels at 16 and 32 px.
small=".large { display: none; } .small { display: inline; }"
render 16 "$small .small .shaft { stroke-width: 32px; }"
render 22 "$small .small .shaft { stroke-width: 30px; }"
render 24 "$small .small .shaft { stroke-width: 28px; }"
render 32 "$small .small .shaft { stroke-width: 16px; }"
for size in 48 64 128 256; do
    render "$size" ""
done
