#!/bin/sh
# Makes qorvist_logo.png (500 x 200, 8-bit RGBA): a ring mark and the word QORVIST in Poppins Bold,
# light on transparent. Run once by hand (needs ImageMagick); the build only embeds the result.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
ink='#e9eef8'

convert -size 500x200 xc:none \
    -fill none -stroke "$ink" -strokewidth 14 -draw "circle 68,100 68,52" \
    -stroke "$ink" -strokewidth 14 -draw "line 100,132 120,152" \
    -stroke none -fill "$ink" -font "$here/Poppins-Bold.ttf" -pointsize 64 -kerning 1 \
    -gravity West -annotate +148+4 'QORVIST' \
    -strip -define png:color-type=6 -depth 8 \
    "PNG32:$here/qorvist_logo.png"
