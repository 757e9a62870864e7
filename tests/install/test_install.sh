#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a staging folder and checks the installation as a
# user gets it: every file in its place, the desktop entry and the metainfo
# valid and naming what is installed, the manual page readable, and the
# installed program running, finding its help file in the installed data
# folder (also after the tree is copied elsewhere) and starting the installed
# help viewer. The program in the build tree, with the help file beside it,
# is asked too.
#
# Usage: test_install.sh BUILD BUILD_BIN WORK BINDIR DATADIR MANDIR APP_ID
#   BUILD   the build folder to install from
#   BUILD_BIN   its folder of the program, the viewer and the help file
#   WORK    a scratch folder of this test (emptied first)
#   BINDIR, DATADIR, MANDIR   the install folders relative to the prefix
#   APP_ID  the desktop entry's and the metainfo's id
set -euo pipefail

build=$1 build_bin=$2 work=$3 bindir=$4 datadir=$5 mandir=$6 app=$7

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for dir in "$bindir" "$datadir" "$mandir"; do
    if [[ $dir == /* ]]; then
        echo "SKIP: install folder $dir is absolute, so an installation cannot move" >&2
        exit 77
    fi
done
for tool in desktop-file-validate appstreamcli man Xvfb xdotool socat; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh test installs it)"
done

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd -P)
. "$(dirname "$0")/../harness/lib.sh"
stage=$work/stage

gone() { ! alive "$1"; }

# --- The installed files -----------------------------------------------------

cmake --install "$build" --prefix "$stage" >"$work/install.log" || {
    cat "$work/install.log" >&2
    fail "cmake --install failed"
}

icons=$stage/$datadir/icons/hicolor
man_page=$stage/$mandir/man1/zelmo.1.gz
[ -f "$man_page" ] || man_page=$stage/$mandir/man1/zelmo.1
viewer_page=$stage/$mandir/man1/zelmo-help.1.gz
[ -f "$viewer_page" ] || viewer_page=$stage/$mandir/man1/zelmo-help.1
changelog=$stage/$datadir/doc/zelmo/changelog.gz
[ -f "$changelog" ] || changelog=$stage/$datadir/doc/zelmo/changelog
expected=(
    "$stage/$bindir/zelmo"
    "$stage/$bindir/zelmo-help"
    "$stage/$datadir/zelmo/zelmo.hlp"
    "$stage/$datadir/applications/$app.desktop"
    "$stage/$datadir/metainfo/$app.metainfo.xml"
    "$icons/scalable/apps/$app.svg"
    "$man_page"
    "$viewer_page"
    "$stage/$datadir/doc/zelmo/copyright"
    "$changelog"
)
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
    expected+=("$icons/${size}x$size/apps/$app.png")
done
for file in "${expected[@]}"; do
    [ -f "$file" ] || fail "not installed: ${file#"$stage"/}"
done
for program in zelmo zelmo-help; do
    [ -x "$stage/$bindir/$program" ] || fail "$bindir/$program is not executable"
done
# The help file belongs in the data folder only: next to the program it would
# hide whether the program finds its data folder.
[ ! -e "$stage/$bindir/zelmo.hlp" ] || fail "the help file was installed next to the program"

# Each PNG holds the size its folder names (width and height from the header).
for size in "${sizes[@]}"; do
    png=$icons/${size}x$size/apps/$app.png
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
    [ "$width x $height" = "$size x $size" ] || fail "$png is $width x $height, not $size x $size"
done

# --- Desktop entry, metainfo, manual page ------------------------------------

desktop=$stage/$datadir/applications/$app.desktop
metainfo=$stage/$datadir/metainfo/$app.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $app.desktop"
appstreamcli validate --no-net --strict "$metainfo" || fail "appstreamcli rejects $app.metainfo.xml"

# The entry starts the installed program and shows the installed icon; the
# metainfo launches this entry.
value() { sed -n "s/^$1=//p" "$desktop"; }
exec_line=$(value Exec)
[ -x "$stage/$bindir/${exec_line%% *}" ] || fail "Exec=$exec_line names no installed program"
[ -f "$icons/scalable/apps/$(value Icon).svg" ] || fail "Icon=$(value Icon) names no installed icon"
launched=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[ "$launched" = "${desktop##*/}" ] || fail "the metainfo launches '$launched', not ${desktop##*/}"

# man prints formatting problems as warnings on its error channel.
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man_page" 2>"$work/man.err") ||
    fail "man cannot show the manual page"
[ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "the manual page has formatting problems"; }
for heading in NAME ÜBERSICHT BESCHREIBUNG DATEIEN 'SIEHE AUCH'; do
    grep -q "^$heading" <<<"$rendered" || fail "the manual page has no section $heading"
done
grep -q 'zelmo \[adfree\]' <<<"$rendered" || fail "the manual page's synopsis lacks 'zelmo [adfree]'"
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$viewer_page" 2>"$work/man.err") ||
    fail "man cannot show the help viewer's manual page"
[ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "the help viewer's manual page has formatting problems"; }
for heading in NAME ÜBERSICHT BESCHREIBUNG OPTIONEN LIZENZ; do
    grep -q "^$heading" <<<"$rendered" || fail "the help viewer's manual page has no section $heading"
done

# --- The installed program ---------------------------------------------------

# The harness's private folder is the run-time folder: the help viewer's
# socket goes there, away from any viewer of the user and from other tests.
runtime=$tmp
export XDG_RUNTIME_DIR=$runtime
socket=$runtime/zelmo-help
# No session bus: an address where none answers keeps Qt on X from
# autolaunching one, which would outlive the test (and where no launcher is
# installed, the failed attempt leaves a libdbus buffer behind that the
# sanitizer build reports as a leak).
export DBUS_SESSION_BUS_ADDRESS=unix:path=$runtime/no-bus

# Offscreen: it starts and keeps running until asked to end. It handles
# SIGTERM once it listens for end requests; then a SIGTERM ends it through
# its own end, with status 0.
handles_term() {
    local caught
    caught=$(sed -n 's/^SigCgt:\t//p' "/proc/$1/status" 2>/dev/null) && (((0x$caught >> 14) & 1))
}
QT_QPA_PLATFORM=offscreen "$stage/$bindir/zelmo" adfree >"$work/offscreen.log" 2>&1 &
zelmo=$!
note "$zelmo"
poll handles_term "$zelmo" || { cat "$work/offscreen.log" >&2; fail "zelmo adfree offscreen never listened for end requests"; }
signal_to TERM "$zelmo" || { cat "$work/offscreen.log" >&2; fail "zelmo adfree ended at once offscreen"; }
status=0
wait "$zelmo" || status=$?
[ "$status" -eq 0 ] || { cat "$work/offscreen.log" >&2; fail "zelmo adfree offscreen ended with status $status on SIGTERM"; }

# On a private X display the program's F1 goes to the help viewer.
start_xvfb
export QT_QPA_PLATFORM=xcb
# In the sanitizer build: the X keymap reader (libxkbcommon-x11) gives strndup
# a name without an end mark inside its buffer. strndup allows that, but
# AddressSanitizer's strict string checks report it, so on X they are off;
# every other check stays.
if [[ ${ASAN_OPTIONS:-} == *strict_string_checks=1* ]]; then
    export ASAN_OPTIONS=${ASAN_OPTIONS//strict_string_checks=1/strict_string_checks=0}
fi

# Starts the program $1 and presses F1 in its main window; sets zelmo.
start_and_press_f1() {
    "$1" adfree >"$work/zelmo.log" 2>&1 &
    zelmo=$!
    note "$zelmo"
    main_window=$(timeout 20 xdotool search --all --sync --onlyvisible --pid "$zelmo" --name 'Zelmo') ||
        { cat "$work/zelmo.log" >&2; fail "no main window of zelmo"; }
    main_window=${main_window%%$'\n'*}
    xdotool windowfocus --sync "$main_window"
    xdotool key F1
}

end_zelmo() { stop "$zelmo"; }

# Which file the program $1 asks for, into asked: a stand-in viewer listens
# on the socket and keeps the first request (four lines: protocol,
# percent-encoded path, command, data); the program's end sends another.
help_request_of() {
    local program=$1 record=$work/request
    rm -f "$record" "$socket"
    cat >"$runtime/answer" <<'EOF'
#!/bin/sh
head -n 4 >"$ZELMO_RECORD.$$" && ln "$ZELMO_RECORD.$$" "$ZELMO_RECORD" 2>/dev/null
rm -f "$ZELMO_RECORD.$$"
printf 'ok\n'
EOF
    chmod +x "$runtime/answer"
    (cd "$runtime" && ZELMO_RECORD=$record exec socat "UNIX-LISTEN:${socket##*/},fork" EXEC:./answer) &
    local listener=$!
    note "$listener"
    within 5 test -S "$socket" || fail "the stand-in viewer did not listen"
    start_and_press_f1 "$program"
    within 10 test -f "$record" || fail "$program: F1 sent no help request"
    end_zelmo
    stop "$listener"
    rm -f "$socket"

    mapfile -t request <"$record"
    [ "${request[0]}" = zelmo-help/1 ] || fail "not a help request: ${request[0]}"
    [ "${request[2]}" = 1 ] || fail "F1 sent command ${request[2]}, not a context request (1)"
    printf -v asked '%b' "${request[1]//%/\\x}"
}

# The installed tree and a copy of it elsewhere each find their own help
# file; the build tree finds the one beside the program.
cp -a "$stage" "$work/copy"
build_bin=$(cd "$build_bin" && pwd -P)
cases=(
    "$stage/$bindir/zelmo" "$stage/$datadir/zelmo/zelmo.hlp"
    "$work/copy/$bindir/zelmo" "$work/copy/$datadir/zelmo/zelmo.hlp"
    "$build_bin/zelmo" "$build_bin/zelmo.hlp"
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
    help_request_of "${cases[i]}"
    [ "$asked" = "${cases[i + 1]}" ] ||
        fail "${cases[i]} asked for '$asked', not ${cases[i + 1]}"
done

# The real viewer: F1 starts the installed zelmo-help, which shows the help
# (its window appears only for a request it accepted), and "&Ende" (Alt+E)
# ends the program, which tells the viewer to quit.
start_and_press_f1 "$stage/$bindir/zelmo"
viewer_exe=$stage/$bindir/zelmo-help
viewer_pid() {
    local exe
    for exe in /proc/[0-9]*/exe; do
        if [ "$(readlink "$exe" 2>/dev/null)" = "$viewer_exe" ]; then
            viewer=${exe#/proc/}
            viewer=${viewer%/exe}
            note "$viewer"
            return 0
        fi
    done
    return 1
}
within 10 viewer_pid || { cat "$work/zelmo.log" >&2; fail "F1 did not start $viewer_exe"; }
timeout 20 xdotool search --all --sync --onlyvisible --pid "$viewer" --name . >/dev/null ||
    fail "the help viewer showed no window"
xdotool windowfocus --sync "$main_window"
xdotool key alt+e
status=0
within 20 gone "$zelmo" || fail "Alt+E did not end zelmo"
wait "$zelmo" || status=$?
[ "$status" -eq 0 ] || { cat "$work/zelmo.log" >&2; fail "zelmo ended with status $status"; }
within 10 gone "$viewer" || fail "the help viewer did not quit with the program"

echo "installation in $stage: all files, validators, offscreen start and help requests passed"
