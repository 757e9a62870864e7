#!/usr/bin/env bash
# Draws the promotion panel's banner, banner.png: 700 x 100 pixels with at
# most 256 colours (indexed PNG). Needs ImageMagick 6 and the Liberation
# fonts. Run it from anywhere; it writes next to itself.
set -euo pipefail
cd "$(dirname "$0")"

fonts=/usr/share/fonts/truetype/liberation
bold=$fonts/LiberationSans-Bold.ttf
regular=$fonts/LiberationSans-Regular.ttf

ink='#243447'     # digits' bars and the pie's outline
white='#ffffff'

# One fraction card: white rounded card centred at x, numerator above a bar,
# denominator below, digits in the card's colour.
card() {
    local cx=$1 num=$2 den=$3 colour=$4
    local x0=$((cx - 29)) x1=$((cx + 29))
    printf '%s\n' \
        -fill '#00000033' -stroke none -draw "roundrectangle $((x0 + 3)),13 $((x1 + 3)),95 10,10" \
        -fill "$white" -draw "roundrectangle $x0,10 $x1,92 10,10" \
        -fill "$ink" -draw "rectangle $((cx - 17)),49 $((cx + 17)),52" \
        -font "$bold" -pointsize 34 -fill "$colour" -gravity North \
        -annotate "$(printf '%+d%+d' $((cx - 350)) 11)" "$num" \
        -annotate "$(printf '%+d%+d' $((cx - 350)) 55)" "$den" \
        -gravity NorthWest
}

# A sign between two cards, white on the strip.
sign() {
    local cx=$1 text=$2
    printf '%s\n' -font "$bold" -pointsize 34 -fill "$white" -stroke none -gravity North \
        -annotate "$(printf '%+d%+d' $((cx - 350)) 30)" "$text" -gravity NorthWest
}

args=()
while IFS= read -r a; do args+=("$a"); done < <(
    card 44 1 2 '#d6453a'
    sign 95 '+'
    card 146 1 4 '#1f8a4c'
    sign 197 '='
    card 248 3 4 '#d9791a'
)

# Three quarters of a pie, to match the result on the cards.
pie=(-fill '#ffffff55' -stroke none -draw "circle 668,50 668,18"
     -fill '#ffd25a' -stroke "$ink" -strokewidth 2
     -draw "path 'M 668,50 L 668,22 A 28,28 0 1,1 640,50 Z'"
     -fill none -draw "circle 668,50 668,22")

convert -size 100x700 gradient:'#1e63c8'-'#1fae9b' -rotate -90 \
    "${args[@]}" \
    "${pie[@]}" \
    -stroke none -fill "$white" -font "$bold" -pointsize 46 -annotate +300+4 'Zelmo' \
    -font "$regular" -pointsize 18 -annotate +302+54 'Bruchrechnen üben – Schritt für Schritt' \
    -font "$bold" -pointsize 16 -fill '#fff4c2' -annotate +302+77 'www.zelmo-bruchrechnen.de' \
    -dither None -colors 256 -strip -define png:exclude-chunks=date,time \
    PNG8:banner.png
