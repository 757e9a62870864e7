#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the promotion panel's banner: banner.png, 700 x 100 pixels, and
# banner@2x.png, the same drawing at 1400 x 200 for screens scaled by 2; each
# with at most 256 colours (indexed PNG). Needs ImageMagick 6 and the
# Liberation fonts. Run it from anywhere; it writes next to itself.
set -euo pipefail
cd "$(dirname "$0")"

fonts=/usr/share/fonts/truetype/liberation
bold=$fonts/LiberationSans-Bold.ttf
regular=$fonts/LiberationSans-Regular.ttf

ink='#243447'     # digits' bars and the pie's outline
white='#ffffff'

# Every position and size below is in the 700 x 100 drawing; S scales them.
S=1
# A coordinate, and the last pixel of a run of pixels that ends at one.
p() { echo $(($1 * S)); }
e() { echo $(($1 * S + S - 1)); }

# One fraction card: white rounded card centred at x, numerator above a bar,
# denominator below, digits in the card's colour.
card() {
    local cx=$1 num=$2 den=$3 colour=$4
    local x0=$((cx - 29)) x1=$((cx + 29))
    printf '%s\n' \
        -fill '#00000033' -stroke none \
        -draw "roundrectangle $(p $((x0 + 3))),$(p 13) $(e $((x1 + 3))),$(e 95) $(p 10),$(p 10)" \
        -fill "$white" -draw "roundrectangle $(p $x0),$(p 10) $(e $x1),$(e 92) $(p 10),$(p 10)" \
        -fill "$ink" -draw "rectangle $(p $((cx - 17))),$(p 49) $(e $((cx + 17))),$(e 52)" \
        -font "$bold" -pointsize "$(p 34)" -fill "$colour" -gravity North \
        -annotate "$(printf '%+d%+d' "$(p $((cx - 350)))" "$(p 11)")" "$num" \
        -annotate "$(printf '%+d%+d' "$(p $((cx - 350)))" "$(p 55)")" "$den" \
        -gravity NorthWest
}

# A sign between two cards, white on the strip.
sign() {
    local cx=$1 text=$2
    printf '%s\n' -font "$bold" -pointsize "$(p 34)" -fill "$white" -stroke none -gravity North \
        -annotate "$(printf '%+d%+d' "$(p $((cx - 350)))" "$(p 30)")" "$text" -gravity NorthWest
}

draw() {
    S=$1
    local out=$2
    local args=()
    while IFS= read -r a; do args+=("$a"); done < <(
        card 44 1 2 '#d6453a'
        sign 95 '+'
        card 146 1 4 '#1f8a4c'
        sign 197 '='
        card 248 3 4 '#d9791a'
    )

    # Three quarters of a pie, to match the result on the cards.
    local pie=(-fill '#ffffff55' -stroke none -draw "circle $(p 668),$(p 50) $(p 668),$(p 18)"
        -fill '#ffd25a' -stroke "$ink" -strokewidth "$(p 2)"
        -draw "path 'M $(p 668),$(p 50) L $(p 668),$(p 22) A $(p 28),$(p 28) 0 1,1 $(p 640),$(p 50) Z'"
        -fill none -draw "circle $(p 668),$(p 50) $(p 668),$(p 22)")

    convert -size "$(p 100)x$(p 700)" gradient:'#1e63c8'-'#1fae9b' -rotate -90 \
        "${args[@]}" \
        "${pie[@]}" \
        -stroke none -fill "$white" -font "$bold" -pointsize "$(p 46)" \
        -annotate "+$(p 300)+$(p 4)" 'Zelmo' \
        -font "$regular" -pointsize "$(p 18)" \
        -annotate "+$(p 302)+$(p 54)" 'Bruchrechnen üben – Schritt für Schritt' \
        -font "$bold" -pointsize "$(p 16)" -fill '#fff4c2' \
        -annotate "+$(p 302)+$(p 77)" 'www.zelmo-bruchrechnen.de' \
        -dither None -colors 256 -strip -define png:exclude-chunks=date,time \
        "PNG8:$out"
}

draw 1 banner.png
draw 2 banner@2x.png
