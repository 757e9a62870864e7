#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The real zelmo.exe under Wine on a private Xvfb display, in Wine's virtual
# desktop, so that Windows places the windows and draws their frames. Judged
# by what Windows reports (zelmo_wininfo: titles, outer and client places)
# and by the screen itself, which the pupil reads: the exercise and the
# score by OCR, the verdict by its colour. The road: main menu with the
# panel, options, one exercise answered wrong and one right, the
# factorisation window, F1 opening the help viewer, "&Ende".
#
# Usage: test_desktop.sh BIN_DIR WORK_DIR WININFO.exe
# Screenshots go to ZELMO_SHOT_DIR, else WORK_DIR/shots.
set -euo pipefail
bin=$1
work=$2
wininfo=$3
here=$(cd "$(dirname "$0")" && pwd)
deadline=${ZELMO_TEST_DEADLINE:-60}
shots=${ZELMO_SHOT_DIR:-$work/shots}
mkdir -p "$work" "$shots"

export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
tmp=$(mktemp -d)
pids=()
stop_all() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        for _ in $(seq 50); do kill -0 "${pids[i]}" 2>/dev/null || break; sleep 0.1; done
        kill -9 "${pids[i]}" 2>/dev/null || true
    done
    # Wine's own server of this prefix, and the processes it still runs.
    [ -n "${DISPLAY:-}" ] && timeout 20 wineserver -k 2>/dev/null || true
    rm -rf "$tmp"
}
trap stop_all EXIT
# A step that ends the test without its own message still says where.
trap 'echo "[wine] FAIL: ended at line $LINENO" >&2' ERR
forget() {
    local keep=() p
    for p in "${pids[@]}"; do [ "$p" = "$1" ] || keep+=("$p"); done
    pids=("${keep[@]}")
}
log() { echo "[wine] $*"; }
fail() {
    echo "[wine] FAIL: $*" >&2
    [ -n "${DISPLAY:-}" ] && import -window root "$shots/fail.png" 2>/dev/null || true
    echo "windows:" >&2
    windows >&2 || true
    exit 1
}
wait_for() {
    local what=$1 end=$((SECONDS + deadline))
    shift
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $end ] || fail "timed out waiting for $what"
        sleep 0.2
    done
}

# A private X display; Xvfb tells its number once it listens.
Xvfb -displayfd 8 -noreset -screen 0 1024x768x24 -nolisten tcp 8>"$tmp/display" 2>/dev/null &
pids+=($!)
wait_for "Xvfb" test -s "$tmp/display"
export DISPLAY=:$(head -n 1 "$tmp/display")

# The prefix is made once and kept in the test's folder; every program of it
# runs in one virtual desktop of the screen's size.
if [ ! -f "$WINEPREFIX/.zelmo-ready" ]; then
    rm -rf "$WINEPREFIX"
    log "making the Wine prefix"
    wineboot --init >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
    timeout 120 wineserver -w
    touch "$WINEPREFIX/.zelmo-ready"
fi

windows() { wine "$wininfo" 2>/dev/null | tr -d '\r'; }
# The line of the shown window with this title, in a list read once.
line_in() { awk -F'\t' -v t="$2" '$1 == t' <<<"$1"; }
win() { line_in "$(windows)" "$1"; }
shown() { [ -n "$(win "$1")" ]; }
gone() { [ -z "$(win "$1")" ]; }
field() { win "$1" | cut -f"$2"; }
corner_is() { [ "$(field "$1" 2-3)" = "$(printf '%s\t%s' "$2" "$3")" ]; }
active_is() { [ "$(field "$1" 12)" = 1 ]; }
expect_window() { # title, x, y
    wait_for "'$1' shown" shown "$1"
    wait_for "'$1' at ($2,$3), is at ($(field "$1" 2-3 | tr '\t' ,))" corner_is "$1" "$2" "$3"
    wait_for "'$1' active" active_is "$1"
}
# In Windows' own stacking order (1 is the top).
above() { # upper, lower
    local list u l
    list=$(windows) || return 1
    u=$(line_in "$list" "$1" | cut -f14) && l=$(line_in "$list" "$2" | cut -f14) || return 1
    [ -n "$u" ] && [ -n "$l" ] && [ "$u" -lt "$l" ]
}
panel_under_main() {
    local list m p
    list=$(windows) || return 1
    m=$(line_in "$list" "$main_title") && p=$(line_in "$list" "$panel_title") || return 1
    [ "$(cut -f2 <<<"$p")" = "$(cut -f2 <<<"$m")" ] &&
        [ "$(cut -f3 <<<"$p")" = $(($(cut -f3 <<<"$m") + $(cut -f5 <<<"$m"))) ]
}
shot() { import -window root "$shots/$1.png"; }
keys() { xdotool key --delay 80 "$@"; }
# "--" ends the options: a negative answer ("-55") is text to type.
type_text() { xdotool type --delay 80 -- "$1"; }
# The client area's top-left corner on the screen: the virtual desktop
# fills the screen from its corner.
client() { field "$1" 6-7 | tr '\t' ' '; }
read_text() { # title, x, y, w, h inside its client area[, the only characters there]
    local c
    c=($(client "$1"))
    shot read
    python3 "$here/screen.py" text "$shots/read.png" $((c[0] + $2)) $((c[1] + $3)) "$4" "$5" ${6:+"$6"}
}
verdict() { # the colour of "RICHTIG"/"FALSCH"
    local c
    c=($(client "$exercise_title"))
    shot read
    python3 "$here/screen.py" colour "$shots/read.png" $((c[0] + 315)) $((c[1] + 108)) 120 34
}
score_is() { # right, checked, percent: "1 von 2 gleich 50%" in the status bar
    local seen
    # Inside the first panel's borders; the panel widens to its text.
    seen=$(read_text "$exercise_title" 2 155 122 19)
    # OCR may take "%" for a degree sign, a zero for an O and a one for an
    # l, I or bar; the words and numbers must match.
    local n='[0-9OoIl|]+'
    [[ $seen =~ ($n)\ von\ ($n)\ gleich\ ($n) ]] || return 1
    local read_as="${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]}"
    read_as=$(tr 'OoIl|' '00111' <<<"$read_as")
    [ "$read_as" = "$1 $2 $3" ]
}

main_title="Zelmo 1.1"
panel_title=www.zelmo-bruchrechnen.de
options_title="Optionen zur Übung von gemischten Aufgaben"
exercise_title="Übung von gemischten Aufgaben"
factor_title="Zerlegung in Primfaktoren"

log "starting zelmo.exe"
wine "$bin/zelmo.exe" >"$tmp/zelmo.out" 2>&1 &
zelmo=$!
pids+=($zelmo)
wait_for "the main menu" shown "$main_title"
wait_for "the panel" shown "$panel_title"
wait_for "'$main_title' at (0,100), is at ($(field "$main_title" 2-3 | tr '\t' ,))" corner_is "$main_title" 0 100
wait_for "the panel under the main menu" panel_under_main
# Shown by the main menu's activation, the panel becomes the active window.
wait_for "the panel active" active_is "$panel_title"
[ "$(field "$panel_title" 11)" = 1 ] || fail "the panel is not topmost"
wait_for "the panel above the main menu" above "$panel_title" "$main_title"
log "main menu: $(win "$main_title" | cut -f2-9 | tr '\t' ' ')"
log "panel:     $(win "$panel_title" | cut -f2-9 | tr '\t' ' ')"
shot hauptmenue

# The keys go to Wine's desktop window, and there to the active window.
xdotool windowfocus --sync "$(xdotool search --name 'Wine desktop' | head -n 1)"
xdotool mousemove 60 108 click 1
wait_for "the main menu active" active_is "$main_title"

keys alt+v
expect_window "$options_title" 196 188
wait_for "the panel above the options dialog" above "$panel_title" "$options_title"
shot optionen
keys alt+s
expect_window "$exercise_title" 112 193
wait_for "the panel above the exercise window" above "$panel_title" "$exercise_title"
shot uebung

# Wrong: no two fractions with denominators up to 10 give 9999.
type_text 9999
keys Tab
type_text 1
keys Return
wait_for "the verdict FALSCH in red" test "$(verdict)" = red
wait_for "the score 0 von 1 gleich 0%" score_is 0 1 0
shot falsch
keys Return
wait_for "the next exercise" test "$(verdict)" = none
shot uebung2

# Right: the pupil reads the exercise and works it out. The exercise's
# small digits are read by OCR, which now and then takes one for another:
# a FALSCH then means a misreading as much as a wrong check, so a few
# exercises are tried; a check that never says RICHTIG fails all of them.
checked=1
right=0
for try in 1 2 3 4 5 6; do
    c=($(client "$exercise_title"))
    shot aufgabe
    read -r numerator denominator < <(python3 "$here/screen.py" answer "$shots/aufgabe.png" "${c[0]}" "${c[1]}") ||
        { numerator=9999 denominator=1; }
    log "answering $numerator/$denominator"
    type_text "$numerator"
    keys Tab
    type_text "$denominator"
    keys Return
    checked=$((checked + 1))
    wait_for "a verdict" test "$(verdict)" != none
    if [ "$(verdict)" = green ]; then
        right=1
        break
    fi
    log "FALSCH: the exercise was misread (try $try)"
    keys Return
    wait_for "the next exercise" test "$(verdict)" = none
done
[ $right = 1 ] || fail "no exercise was judged RICHTIG"
percent=$(python3 -c "print(round(100 / $checked))")
wait_for "the score 1 von $checked gleich $percent%" score_is 1 "$checked" "$percent"
shot richtig

keys alt+a
wait_for "the exercise window closed" gone "$exercise_title"
expect_window "$options_title" 196 188
keys alt+a
wait_for "the options dialog closed" gone "$options_title"
expect_window "$main_title" 0 100

keys alt+z
expect_window "$factor_title" 225 176
wait_for "the panel above the factorisation window" above "$panel_title" "$factor_title"
type_text 12
keys Return
# Label3, right of "Primfaktoren:".
factors_are() { [ "$(read_text "$factor_title" 94 30 165 22 0123456789x | tr -d ' ')" = "$1" ]; }
wait_for "12 = 2 x 2 x 3 shown" factors_are 2x2x3
shot primfaktoren
keys Tab space
wait_for "the factorisation window closed" gone "$factor_title"
expect_window "$main_title" 0 100

# F1: the help viewer, a program of its own, shows the main menu's topic.
keys F1
help_shown() { windows | awk -F'\t' '$13 == "zelmo-help.exe"' | grep -q .; }
wait_for "the help viewer" help_shown
log "help viewer: $(windows | awk -F'\t' '$13 == "zelmo-help.exe"' | cut -f1-5 | tr '\t' ' ')"
shot hilfe

# "&Ende" ends the program with status 0, and help is told to quit.
xdotool mousemove 60 108 click 1
wait_for "the main menu active" active_is "$main_title"
keys alt+e
status=0
for _ in $(seq $((deadline * 10))); do kill -0 $zelmo 2>/dev/null || break; sleep 0.1; done
kill -0 $zelmo 2>/dev/null && fail "the program did not end on Ende"
wait $zelmo || status=$?
forget $zelmo
[ $status -eq 0 ] || fail "the program ended with status $status"
help_gone() { ! help_shown; }
wait_for "the help viewer to quit" help_gone
log "the road passed; screenshots in $shots"
