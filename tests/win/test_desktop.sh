#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The real zelmo.exe under Wine on a private Xvfb display, in Wine's virtual
# desktop, so that Windows places the windows and draws their frames. Judged
# by what Windows reports (zelmo_wininfo: titles, outer and client places)
# and by the screen itself, which the pupil reads: the exercise and the
# score by OCR, the verdict by its colour. The generator is seeded, so the
# test knows each exercise and its result in advance (zelmo_drills). The
# road: main menu with the panel, options, one exercise answered wrong, one
# right and one right with a negative result, the factorisation window, F1
# opening the help viewer, "&Ende".
#
# Usage: test_desktop.sh BIN_DIR WORK_DIR WININFO.exe DRILLS.exe WINE_PREFIX
# Screenshots go to ZELMO_SHOT_DIR, else WORK_DIR/shots.
set -euo pipefail
bin=$1
work=$2
wininfo=$3
drills=$4
template=$5
here=$(cd "$(dirname "$0")" && pwd)
harness_name=wine
. "$here/../harness/lib.sh"
. "$here/prefix.sh"
deadline=${ZELMO_TEST_DEADLINE:-60}
shots=${ZELMO_SHOT_DIR:-$work/shots}
mkdir -p "$work" "$shots"

export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Wine's own server of this prefix, and the processes it still runs; it
# names the prefix, not a process.
after_stop() { [ ! -d "$WINEPREFIX" ] || timeout 20 wineserver -k 2>/dev/null || true; }
on_fail() {
    [ -n "${DISPLAY:-}" ] && import -window root "$shots/fail.png" 2>/dev/null
    echo "windows:" >&2
    windows >&2
}
# A step that ends the test without its own message still says where.
trap 'echo "[wine] FAIL: ended at line $LINENO" >&2' ERR

start_xvfb 1024x768x24

# Every program of the prefix runs in one virtual desktop of the screen's
# size; the build tree's prefix has no display driver. One start of Wine for
# all settings: each takes seconds. They reach the disk when Wine's server
# ends.
desktop_settings() {
    printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
        '[HKEY_CURRENT_USER\Software\Wine\Drivers]' '"Graphics"=-' '' \
        '[HKEY_CURRENT_USER\Software\Wine\Explorer]' '"Desktop"="Default"' '' \
        '[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]' '"Default"="1024x768"' >"$tmp/desktop.reg"
    wine reg import "Z:${tmp//\//\\}\\desktop.reg" >/dev/null 2>&1 || fail "the registry settings were refused"
    timeout 120 wineserver -w
}
copy_wine_prefix "$template" desktop_settings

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
# Read anew at each look of the wait.
verdict_is() { [ "$(verdict)" = "$1" ]; }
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

# The exercises the program will draw, known from its seed: the first is
# answered wrong, the second right, the third, whose result is negative,
# right with its sign. Another seed is needed when the third is not
# negative (zelmo_drills lists any seed's).
seed=37
wine "$drills" "$seed" mixed 2 10 3 2>/dev/null | tr -d '\r' >"$tmp/drills" || fail "zelmo_drills failed"
exercise=() numerator=() denominator=()
while IFS=$'\t' read -r e n d; do
    exercise+=("$e") numerator+=("$n") denominator+=("$d")
done <"$tmp/drills"
[ ${#exercise[@]} -eq 3 ] || fail "zelmo_drills listed ${#exercise[@]} exercises, not 3: $(cat "$tmp/drills")"
[ "${numerator[0]}/${denominator[0]}" != 9999/1 ] || fail "the first exercise's result is 9999"
[ "${numerator[1]}" -gt 0 ] || fail "seed $seed: the second exercise's result is not positive"
[ "${numerator[2]}" -lt 0 ] || fail "seed $seed: the third exercise's result is not negative; choose another seed"

log "starting zelmo.exe, its generator seeded with $seed"
ZELMO_RANDOM_SEED=$seed wine "$bin/zelmo.exe" >"$tmp/zelmo.out" 2>&1 &
zelmo=$!
note $zelmo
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

# What OCR reads of the exercise, beside what was drawn: for the log only,
# the verdicts judge.
shown_exercise() {
    local c
    c=($(client "$exercise_title"))
    shot aufgabe
    python3 "$here/screen.py" answer "$shots/aufgabe.png" "${c[0]}" "${c[1]}" 2>&1 >/dev/null | tail -n 1 || true
}

# Wrong: no two fractions with denominators up to 10 give 9999.
log "exercise 1: ${exercise[0]} = ${numerator[0]}/${denominator[0]}; OCR reads $(shown_exercise)"
type_text 9999
keys Tab
type_text 1
keys Return
wait_for "the verdict FALSCH in red" verdict_is red
wait_for "the score 0 von 1 gleich 0%" score_is 0 1 0
shot falsch
keys Return
wait_for "the next exercise" verdict_is none
shot uebung2

# Right, as the pupil works it out.
log "exercise 2: ${exercise[1]} = ${numerator[1]}/${denominator[1]}; OCR reads $(shown_exercise)"
type_text "${numerator[1]}"
keys Tab
type_text "${denominator[1]}"
keys Return
wait_for "the verdict RICHTIG in green for ${exercise[1]} = ${numerator[1]}/${denominator[1]}" verdict_is green
wait_for "the score 1 von 2 gleich 50%" score_is 1 2 50
shot richtig
keys Return
wait_for "the next exercise" verdict_is none

# Right and negative: the minus sign typed in the numerator's field.
log "exercise 3: ${exercise[2]} = ${numerator[2]}/${denominator[2]}; OCR reads $(shown_exercise)"
type_text "${numerator[2]}"
keys Tab
type_text "${denominator[2]}"
keys Return
wait_for "the verdict RICHTIG in green for ${exercise[2]} = ${numerator[2]}/${denominator[2]}" verdict_is green
wait_for "the score 2 von 3 gleich 67%" score_is 2 3 67
shot negativ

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
ended_within "$deadline" $zelmo || fail "the program did not end on Ende"
status=0
wait $zelmo || status=$?
unset "marks[$zelmo]"
[ $status -eq 0 ] || fail "the program ended with status $status"
help_gone() { ! help_shown; }
wait_for "the help viewer to quit" help_gone
log "the road passed; screenshots in $shots"
