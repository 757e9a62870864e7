#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the real program under a real window manager on a private Xvfb display
# inside a private D-Bus session, and judges by what the window manager
# reports: outer positions from _NET_FRAME_EXTENTS and the client geometry,
# stacking from _NET_CLIENT_LIST_STACKING and _NET_WM_STATE, the focus from
# _NET_ACTIVE_WINDOW. Each row drives the keyboard road with the panel shown:
# the windows' places, the keys, the end. The rows with the full road
# (openbox, mutter, kwin-x11) drive it once more by mouse; then windows the
# pupil moved have to come back where they were left, and each window's
# requests to the window manager (title-bar buttons, fixed size) are read
# back.
#
# The desktops pupils get by default run here too: GNOME Shell and KWin, each
# nested on Wayland with XWayland (the program's windows are on XWayland's X
# display, where the same checks apply) and on X11, and the window managers
# of Cinnamon (muffin) and MATE (marco).
#
# Usage: test_wm.sh openbox|xfwm4|mutter|muffin|marco|kwin-x11|kwin-wayland|
#                   gnome-x11|gnome-wayland|weston|bare|late|stale|nodisplay BIN_DIR [SHOT_DIR]
# The stale case times starts with ZELMO_STARTWATCH (bench/startwatch).
set -euo pipefail
wm=$1
bin=$2
shots=${3:-}
harness_name=$wm
. "$(dirname "$0")/../harness/lib.sh"

# The rows. bus: the plain session bus, or "desktop" for the desktops'
# shells (below). frame: "titlebar", a frame on the X display whose title
# bar takes the pointer; "drawn", a frame a compositor draws for XWayland's
# windows and takes the input for itself; "none". ready: the steps after
# which the window manager frames windows (wm: it names itself on the root
# window; frames: a throwaway window got a frame; overview: GNOME Shell's
# overview is closed; nested-kwin, nested-shell: a nested start with
# XWayland; weston, stale: as their functions say). road: full (keyboard,
# mouse, moved windows, requests), short (keyboard), or a row's own.
# The command starts the window manager; {x} is the Xvfb display.
declare -A bus_of=() frame_of_row=() ready_of=() road_of=() command_of=()
while read -r row bus frame ready road command; do
    [ -n "$row" ] && [ "${row:0:1}" != "#" ] || continue
    bus_of[$row]=$bus frame_of_row[$row]=$frame ready_of[$row]=$ready road_of[$row]=$road command_of[$row]=$command
done <<'EOF'
# row         bus      frame     ready                 road       command
openbox       session  titlebar  wm                    full       openbox --sm-disable
xfwm4         session  titlebar  wm                    short      xfwm4 --compositor=off --sm-client-disable
mutter        session  titlebar  wm                    full       mutter --x11 --replace --sm-disable
muffin        desktop  titlebar  wm,frames             short      muffin --x11 --replace --sm-disable
marco         desktop  titlebar  wm,frames             short      marco --replace --no-composite --sm-disable
kwin-x11      desktop  titlebar  wm,frames             full       env KWIN_COMPOSE=N kwin_x11 --replace
gnome-x11     desktop  titlebar  wm,overview,frames    short      gnome-shell --x11 --replace --sm-disable
kwin-wayland  desktop  drawn     nested-kwin,frames    short      kwin_wayland --x11-display {x} --xwayland --socket zelmo-wl --width 1024 --height 768 --no-lockscreen --no-global-shortcuts --no-kactivities
gnome-wayland desktop  drawn     nested-shell,overview,frames short env MUTTER_DEBUG_DUMMY_MODE_SPECS=1024x768 gnome-shell --nested --wayland-display zelmo-wl --sm-disable
weston        session  none      weston                weston     weston --backend=x11-backend.so --xwayland --socket=zelmo-wl --width=1024 --height=768 --idle-time=0
bare          session  none      -                     bare       -
late          session  titlebar  -                     late       openbox --sm-disable
stale         session  none      stale                 bare       openbox --sm-disable
nodisplay     -        none      -                     nodisplay  -
EOF
[ -n "${road_of[$wm]:-}" ] || fail "unknown window manager $wm"
road_kind=${road_of[$wm]}

# A client of an X server that stalls (an XWayland that never came up) waits
# for ever, and a bus call for long: each call of an X or bus client is
# bounded, so that the waits around them are.
bounded() { timeout 20 "$@"; }

on_fail() {
    if [ -n "${DISPLAY:-}" ] && command -v import >/dev/null; then
        DISPLAY=${screen_display:-$DISPLAY} bounded import -window root "$tmp/fail.png" 2>/dev/null &&
            [ -n "$shots" ] && cp "$tmp/fail.png" "$shots/$wm-fail.png"
    fi
    [ -s "$tmp/zelmo.err" ] && { echo "program's stderr:" >&2; cat "$tmp/zelmo.err" >&2; }
}

# ---- Without a display: one line, status 1, no abort.
no_display_case() { # label, env arguments...
    local label=$1 prog out status
    shift
    for prog in zelmo zelmo-help; do
        status=0
        env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM "$@" \
            timeout 20 "$bin/$prog" >"$tmp/out" 2>"$tmp/err" || status=$?
        out=$(cat "$tmp/err")
        [ "$status" -eq 1 ] || fail "$prog $label: exit status $status, expected 1 ($out)"
        [ "$(wc -l <"$tmp/err")" -eq 1 ] || fail "$prog $label: expected one line on stderr, got: $out"
        grep -q "^$prog: Keine grafische Anzeige erreichbar.*No graphical display could be reached" "$tmp/err" ||
            fail "$prog $label: unexpected message: $out"
        [ ! -s "$tmp/out" ] || fail "$prog $label: wrote to stdout"
        log "$prog $label: $out"
    done
}

if [ "$road_kind" = nodisplay ]; then
    # A display number nobody serves.
    n=600
    while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
    no_display_case "without DISPLAY and WAYLAND_DISPLAY"
    no_display_case "with an unserved DISPLAY" DISPLAY=:$n
    no_display_case "with a missing Wayland socket" WAYLAND_DISPLAY=zelmo-nichts XDG_RUNTIME_DIR="$tmp"
    no_display_case "with QT_QPA_PLATFORM=xcb and no X server" QT_QPA_PLATFORM=xcb DISPLAY=:$n
    log "passed"
    exit 0
fi

for tool in Xvfb xdotool xprop xwininfo xev dbus-daemon; do
    command -v $tool >/dev/null || fail "$tool is not installed (scripts/deps.sh test)"
done

export XDG_RUNTIME_DIR=$tmp
unset WAYLAND_DISPLAY WAYLAND_SOCKET QT_QPA_PLATFORM QT_SCALE_FACTOR SESSION_MANAGER
export XDG_SESSION_TYPE=x11 NO_AT_BRIDGE=1

start_xvfb
screen_display=$DISPLAY

# ---- The buses. A bus daemon stays our child (no --fork), and says its
# address once it listens.
start_bus() { # name, dbus-daemon arguments...
    local fd name=$1 address
    shift
    exec {fd}< <(exec dbus-daemon --nofork --nosyslog --print-address=1 "$@" 2>"$tmp/$name.err")
    note $!
    read -r -t "$deadline" -u "$fd" address || { cat "$tmp/$name.err" >&2; fail "dbus-daemon ($name) did not start"; }
    exec {fd}<&-
    printf '%s\n' "$address" >"$tmp/$name"
}
case ${bus_of[$wm]} in
desktop)
    # The desktops' shells ask the bus to start helpers (the accessibility
    # bus, settings and calendar services), which would live on unseen by
    # this test: their private buses start none. A second one stands in for
    # the system bus, without which GNOME Shell's start-up fails and leaves
    # the windows unframed.
    mkdir "$tmp/services"
    cat >"$tmp/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$tmp</listen>
  <servicedir>$tmp/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    start_bus dbus --config-file="$tmp/bus.conf"
    start_bus system-bus --config-file="$tmp/bus.conf"
    DBUS_SESSION_BUS_ADDRESS=$(cat "$tmp/dbus")
    DBUS_SYSTEM_BUS_ADDRESS=$(cat "$tmp/system-bus")
    export DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS
    ;;
session)
    start_bus dbus --session
    DBUS_SESSION_BUS_ADDRESS=$(cat "$tmp/dbus")
    export DBUS_SESSION_BUS_ADDRESS
    ;;
esac

# ---- The window manager or compositor, by its row.
read -ra wm_command <<<"${command_of[$wm]//\{x\}/$DISPLAY}"
# The program the command runs, past env and its settings.
wm_program() {
    local word
    for word in "${wm_command[@]}"; do
        [ "$word" = env ] || [[ $word == *=* ]] || { echo "$word"; return; }
    done
}
need() { command -v "$1" >/dev/null || fail "$1 is not installed (scripts/deps.sh test)"; }
wm_ready() { bounded xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }

# Starts the row's command; $wmpid is its id. A nested compositor gets a
# process group of its own, so that what it starts can be stopped with it.
wmpid=""
declare -A wm_marks=()
start_wm() { # [setsid]
    "$@" "${wm_command[@]}" >>"$tmp/wm.log" 2>&1 &
    wmpid=$!
    note "$wmpid"
    wm_marks[$wmpid]=${marks[$wmpid]:-}
}

# A desktop's window manager names itself early in its start and frames
# windows only once it has loaded its decorations: KWin under load took
# longer than the program waits for a frame. A throwaway window shows when
# the window manager frames windows.
has_frame() {
    local id
    id=$(bounded xdotool search --name "^zelmo-probe$" 2>/dev/null | head -n 1) && [ -n "$id" ] &&
        bounded xprop -id "$id" _NET_FRAME_EXTENTS | grep -q '='
}
ready_frames() {
    local probe
    need xlogo
    xlogo -geometry 60x60+900+0 -title zelmo-probe >/dev/null 2>&1 &
    probe=$!
    note "$probe"
    wait_for "the window manager to frame windows" has_frame
    stop "$probe"
}

ready_wm() {
    start_wm
    wait_for "$(wm_program)" wm_ready
}

# GNOME Shell opens its overview when it starts, and the overview takes the
# keys; it is closed through the shell's own switch once the shell says it
# is open.
shell_property() {
    bounded gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Get org.gnome.Shell "$1"
}
overview_open() { shell_property OverviewActive | grep -q true; }
overview_closed() { shell_property OverviewActive | grep -q false; }
ready_overview() {
    wait_for "GNOME Shell's overview" overview_open
    bounded gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive '<false>' >/dev/null ||
        fail "the overview could not be closed"
    wait_for "the overview closed" overview_closed
}

# A compositor nested on the Xvfb display, with XWayland. One nested start
# in about ten stalls before XWayland is up: it is stopped and started once
# more, each try bounded. Under the load of the whole test command a start
# that goes well took up to half a minute: each try gets twice the usual
# bound.
start_nested() { # kind: kwin|shell
    local try kids kid deadline=$((deadline * 2))
    for try in 1 2; do
        "nested_before_$1"
        start_wm setsid
        if poll "nested_up_$1"; then
            # XWayland, the compositor's child, goes with it at the end.
            for kid in $(pgrep -P "$wmpid" -x Xwayland || true); do note_wm_child "$kid"; done
            export DISPLAY=$xw_display WAYLAND_DISPLAY=zelmo-wl XDG_SESSION_TYPE=wayland
            [ -z "$xw_auth" ] || export XAUTHORITY=$xw_auth
            return 0
        fi
        log "start $try stalled: $(tail -n 3 "$tmp/wm.log" | tr '\n' ' ')"
        # The compositor runs in a process group of its own: XWayland and
        # whatever else it started go with it. Its children are taken into
        # care first, so that they can still be told apart once the
        # compositor has gone.
        kids=$(pgrep -P "$wmpid" || true)
        for kid in $kids; do note_wm_child "$kid"; done
        signal_group TERM "$wmpid" || true
        ended_within 5 "$wmpid" || signal_group KILL "$wmpid" || true
        stop "$wmpid"
        for kid in $kids; do stop "$kid"; done
        after_stop
    done
    fail "the compositor did not start twice"
}
note_wm_child() {
    note "$1"
    [ -z "${marks[$1]:-}" ] || wm_marks[$1]=${marks[$1]}
}
# XWayland takes the lowest free display numbers; a compositor that was
# stopped may leave its lock files behind (the compositor or XWayland wrote
# them), which are cleared once their process is gone, and only then.
after_stop() {
    local lock n owner
    for lock in /tmp/.X*-lock; do
        [ -f "$lock" ] || continue
        owner=$(tr -d ' ' <"$lock" 2>/dev/null) || continue
        [ -n "$owner" ] && [ -n "${wm_marks[$owner]:-}" ] || continue
        # The same process, by its mark, still runs: its lock stays.
        [ "$(python3 "$harness/proc.py" mark "$owner" 2>/dev/null)" != "${wm_marks[$owner]}" ] || continue
        n=${lock#/tmp/.X}
        n=${n%-lock}
        rm -f "$lock" "/tmp/.X11-unix/X$n"
    done
}
# The ready tests set the display XWayland serves, and its cookie where it
# has one, once the window manager runs there.
xw_display="" xw_auth=""

# A shell stopped after a stalled start leaves its name on the bus until the
# bus has seen it go; the next one would refuse to start beside it.
bus_call() {
    bounded gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method "org.freedesktop.DBus.$1" "$2"
}
name_free() { bus_call NameHasOwner "$1" | grep -q false; }
name_owner() {
    local pid
    pid=$(bus_call GetConnectionUnixProcessID "$1" 2>/dev/null | tr -dc '0-9')
    [ -n "$pid" ] && ps -o pid=,args= -p "$pid"
}
nested_before_shell() {
    poll name_free org.gnome.Shell ||
        fail "GNOME Shell's name is still on the bus, held by: $(name_owner org.gnome.Shell || echo '?')"
    : >"$tmp/wm.log"
}
nested_up_shell() {
    local n auth
    n=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$tmp/wm.log" | tail -n 1)
    auth=$(ls -t "$tmp"/.mutter-Xwaylandauth.* 2>/dev/null | head -n 1)
    [ -n "$n" ] && [ -n "$auth" ] || return 1
    DISPLAY=$n XAUTHORITY=$auth wm_ready || return 1
    xw_display=$n xw_auth=$auth
}

# KWin for Wayland carries a file capability that a sandbox may refuse to
# grant ("Operation not permitted"); a plain copy runs everywhere. KWin
# starts a program of its choice with XWayland's display; this one only
# tells it.
nested_before_kwin() {
    : >"$tmp/wm.log"
    rm -f "$tmp/xwayland-display"
    printf '#!/bin/sh\necho "$DISPLAY" >"%s.new" && mv "%s.new" "%s"\n' \
        "$tmp/xwayland-display" "$tmp/xwayland-display" "$tmp/xwayland-display" >"$tmp/tell-display"
    chmod +x "$tmp/tell-display"
    if [ "${wm_command[0]}" = kwin_wayland ]; then
        cp "$(command -v kwin_wayland)" "$tmp/kwin_wayland"
        wm_command=("$tmp/kwin_wayland" "${wm_command[@]:1}" "$tmp/tell-display")
    fi
}
nested_up_kwin() {
    local n
    [ -s "$tmp/xwayland-display" ] || return 1
    n=$(cat "$tmp/xwayland-display")
    DISPLAY=$n wm_ready || return 1
    xw_display=$n
}
ready_nested-kwin() { start_nested kwin; }
ready_nested-shell() { start_nested shell; }

# A Wayland session with XWayland: weston's own X display.
xwayland_display() { sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$tmp/wm.log" | tail -1; }
have_xwayland() { [ -n "$(xwayland_display)" ]; }
ready_weston() {
    wm_command+=(--log="$tmp/wm.log")
    "${wm_command[@]}" >/dev/null 2>&1 &
    wmpid=$!
    note "$wmpid"
    wait_for "weston's socket" test -S "$tmp/zelmo-wl"
    wait_for "XWayland's display" have_xwayland
}

# A window manager that died leaves its list of supported hints on the root
# window. The program must see that nobody answers to it: no waiting for
# frames, and the panel keeps itself on top.
fastest_start() { # the shortest of three starts
    local best="" ms i
    for i in 1 2 3; do
        ms=$("$watch" -t $deadline -w "Zelmo 1.1" -w www.zelmo-bruchrechnen.de -- "$bin/zelmo" |
            sed -n 's/^ms=\([0-9.]*\).*/\1/p') || true
        [ -n "$ms" ] || fail "startwatch saw no windows"
        best=$(awk -v a="$ms" -v b="${best:-$ms}" 'BEGIN { print (a < b) ? a : b }')
    done
    echo "$best"
}
ready_stale() {
    local fresh stale
    watch=${ZELMO_STARTWATCH:-}
    [ -x "$watch" ] || fail "ZELMO_STARTWATCH does not name the startwatch tool"
    fresh=$(fastest_start)
    # A client that stays, so that the X server keeps the root window's
    # properties when the window manager is gone.
    xprop -root -spy _NET_ACTIVE_WINDOW >/dev/null 2>&1 &
    note $!
    ready_wm
    signal_to KILL "$wmpid" || fail "openbox had ended before it was killed"
    ended_within "$deadline" "$wmpid" || fail "openbox did not end on SIGKILL"
    stop "$wmpid"
    bounded xprop -root _NET_SUPPORTED | grep -q _NET_REQUEST_FRAME_EXTENTS || fail "no stale list left on the root window"
    stale=$(fastest_start)
    log "from start to the main menu and panel mapped: ${fresh} ms fresh, ${stale} ms with the stale list"
    # Each of the two windows waited half a second for frames before.
    awk -v f="$fresh" -v s="$stale" 'BEGIN { exit !(s <= f + 300) }' ||
        fail "with a dead window manager's list the start took ${stale} ms, on a fresh display ${fresh} ms"
}

[ "${wm_command[0]}" = - ] || need "$(wm_program)"
if [ "${ready_of[$wm]}" != - ]; then
    IFS=, read -ra steps <<<"${ready_of[$wm]}"
    for step in "${steps[@]}"; do "ready_$step"; done
fi
log "running on $DISPLAY"

main_title="Zelmo 1.1"
panel_title=www.zelmo-bruchrechnen.de
options_title="Optionen zur Übung von gemischten Aufgaben"
exercise_title="Übung von gemischten Aufgaben"
factor_title="Zerlegung in Primfaktoren"
check_places=yes frames_take_clicks=yes
case ${frame_of_row[$wm]} in
none) check_places=no ;;
# A compositor draws the frames of XWayland's windows itself, and takes its
# input from its own seat: the synthetic pointer of XWayland's display
# reaches the windows but not their frames. There the pupil's click on the
# title bar becomes one on the window, and the drag a move.
drawn) frames_take_clicks=no ;;
esac

# The one visible client window of that exact title.
win() { bounded xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
shown() { [ -n "$(win "$1")" ]; }
gone() { [ -z "$(win "$1")" ]; }
# Outer geometry "x y w h": the client area as the X server has it, and
# around it the frame the window manager reports.
outer() {
    local id=$1 ext l r t b ax ay w h
    ext=$(bounded xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
    [ -n "$ext" ] || return 1
    IFS=, read -r l r t b <<<"$ext"
    read -r ax ay w h < <(bounded xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
                                       /^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print x, y, w, h}')
    [ -n "$h" ] || return 1
    echo "$((ax - l)) $((ay - t)) $((w + l + r)) $((h + t + b))"
}
frame_of() { bounded xprop -id "$(win "$1")" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' '; }
has_title_bar() { local l r t b; IFS=, read -r l r t b <<<"$(frame_of "$1")"; [ "${t:-0}" -gt 0 ]; }
corner_is() { local g; g=$(outer "$(win "$1")") || return 1; [ "$(cut -d' ' -f1-2 <<<"$g")" = "$2 $3" ]; }
active_id() { bounded xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p'; }
active_is() {
    # The XWayland window manager of the compositor keeps no record of the
    # active window; there the windows that open show that the keys arrived.
    [ "$check_places" = yes ] || return 0
    local want have
    want=$(win "$1") && [ -n "$want" ] || return 1
    have=$(active_id)
    [ -n "$have" ] && [ $((have)) -eq $((want)) ]
}
# The window manager stacks `upper` above `lower` and keeps it there by its
# stay-on-top state.
above() {
    local upper lower list i=0 pu=-1 pl=-1 id
    upper=$(win "$1") lower=$(win "$2")
    list=$(bounded xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
    for id in $list; do
        [ $((id)) -eq $((upper)) ] && pu=$i
        [ $((id)) -eq $((lower)) ] && pl=$i
        i=$((i + 1))
    done
    [ $pu -gt $pl ] && [ $pl -ge 0 ] && bounded xprop -id "$upper" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE
}
expect_window() { # title, x, y: shown, active, and at its outer place
    wait_for "'$1' shown" shown "$1"
    wait_for "'$1' active" active_is "$1"
    [ "$check_places" = yes ] || return 0
    wait_for "'$1' at ($2,$3), is at ($(outer "$(win "$1")" || true))" corner_is "$1" "$2" "$3"
    log "  $1: outer $(outer "$(win "$1")"), frame $(frame_of "$1")"
}
panel_under_main() {
    local m p
    m=$(outer "$(win "$main_title")") && p=$(outer "$(win "$panel_title")") || return 1
    set -- $m
    [ "$(cut -d' ' -f1-2 <<<"$p")" = "$1 $(($2 + $4))" ]
}
check_panel() { # the window it must be above
    [ "$check_places" = yes ] || return 0
    # While the main menu is hidden the panel stays where it was.
    shown "$main_title" && wait_for "the panel under the main menu ($(outer "$(win "$panel_title")" || true))" panel_under_main
    wait_for "the panel above '$1'" above "$panel_title" "$1"
}
drag_panel_away() {
    local g
    g=$(outer "$(win "$panel_title")") || fail "the panel has no frame"
    set -- $g
    if [ "$frames_take_clicks" = no ]; then
        bounded xdotool windowmove "$(win "$panel_title")" "$1" 580
        return
    fi
    drag_x=$(($1 + 300)) drag_y=$(($2 + 10)) drag_from="$1 $2" drag_step=0
    bounded xdotool mousemove --sync $drag_x $drag_y mousedown 1
    # A window manager starts the move once it has seen the press, which
    # the release must not overtake: the pointer moves on a little at a
    # time, button down, until the panel follows it.
    wait_for "the panel to follow the pointer" drag_follows
    bounded xdotool mousemove --sync $drag_x 560
    wait_for "the panel dragged down" panel_low
    bounded xdotool mouseup 1
}
drag_follows() {
    local y g
    drag_step=$((drag_step + 1))
    y=$((drag_y + 10 + 5 * drag_step))
    [ $y -le 540 ] || y=540
    bounded xdotool mousemove --sync $((drag_x + 10)) $y
    g=$(outer "$(win "$panel_title")") && [ "$(cut -d' ' -f1-2 <<<"$g")" != "$drag_from" ]
}
panel_low() { local g; g=$(outer "$(win "$panel_title")") && set -- $g && [ "$2" -gt 500 ]; }
# Clicks at a point of a window's client area.
click() { # title, x, y
    bounded xdotool mousemove --window "$(win "$1")" "$2" "$3" click 1
}
# The screen as the pupil sees it: a nested compositor's output is a window
# on the Xvfb display (XWayland's own root window shows nothing).
shot() {
    [ -n "$shots" ] && command -v import >/dev/null &&
        DISPLAY=$screen_display bounded import -window root "$shots/$wm-$1.png" 2>/dev/null || true
}

# "&Ende" was pressed: the program ends, bounded, with status 0.
ended() { # pid
    local status=0
    ended_within "$deadline" "$1" || fail "the program did not end on Ende"
    wait "$1" || status=$?
    unset "marks[$1]"
    [ $status -eq 0 ] || fail "the program ended with status $status"
}

report_places() {
    local t id
    for t in "$main_title" "$panel_title"; do
        id=$(win "$t") && [ -n "$id" ] && log "  $t: outer $(outer "$id")"
    done
}

# What X reports to a window, as it comes: xev on that window. $spy is its
# id.
spy_on() { # window id, log, event masks...
    local mask args=()
    spy_window=$1 spy_log=$2
    shift 2
    for mask in "$@" property; do args+=(-event "$mask"); done
    stdbuf -oL xev -id "$spy_window" "${args[@]}" >"$spy_log" 2>/dev/null &
    spy=$!
    note "$spy"
    wait_for "the spy on $spy_window" spy_listens
}
# The spy listens once it sees a property of the window change; the
# property is set until it does.
spy_listens() {
    bounded xprop -id "$spy_window" -f ZELMO_SPY 8s -set ZELMO_SPY ready && grep -q ZELMO_SPY "$spy_log"
}

# The program has taken the keys it was sent: the time of the last key
# press its window got, as the spy on it saw it, is the window's user time,
# which the program sets from each key press it reads.
presses() { grep -c '^KeyPress' "$1" || true; }
last_press() { grep -A1 '^KeyPress' "$1" | sed -n 's/.* time \([0-9]*\),.*/\1/p' | tail -n 1; }
# Where the window manager reads it from a window of its own, it is there.
user_time() {
    local id=$1 own
    own=$(bounded xprop -id "$id" _NET_WM_USER_TIME_WINDOW | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p')
    bounded xprop -id "${own:-$id}" _NET_WM_USER_TIME | sed -n 's/.* = \([0-9]*\)$/\1/p'
}
keys_taken() { # window id, key log, presses it has to show
    local last now
    [ "$(presses "$2")" -ge "$3" ] || return 1
    last=$(last_press "$2") && now=$(user_time "$1") && [ -n "$last" ] && [ -n "$now" ] || return 1
    [ "$now" -ge "$last" ]
}
declare -A key_logs=()
key_spies=0
# Sends keys to a window and waits until the program has read them there.
keys_to() { # title, key presses they make, xdotool arguments...
    local id log count
    id=$(win "$1")
    # A window id of a program that ended may come again with the next.
    log=${key_logs[$id]:-}
    if [ -z "$log" ]; then
        key_spies=$((key_spies + 1))
        log=$tmp/keys-$key_spies.log key_logs[$id]=$log
        spy_on "$id" "$log" keyboard
    fi
    count=$(($(presses "$log") + $2))
    shift 2
    bounded xdotool "$@"
    wait_for "the program to read the keys '$*'" keys_taken "$id" "$log" "$count"
}

# The window manager's changes of the active window are listed as they
# come, from the start of a road to its end.
active_changes() { wc -l <"$tmp/active.log"; }
active_ids() { sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p' "$tmp/active.log"; }
start_active_list() {
    [ "$check_places" = yes ] || return 0
    xprop -root -spy _NET_ACTIVE_WINDOW >"$tmp/active.log" 2>/dev/null &
    active_spy=$!
    note "$active_spy"
    # It lists the window active now first.
    wait_for "the list of active windows" test -s "$tmp/active.log"
}
# From the main menu's turn on, the active window stayed the main menu: the
# panel did not take the focus back.
listed_active() { local id; for id in $(active_ids); do [ $((id)) -ne $(($1)) ] || return 0; done; return 1; }
stayed_active() { # the main menu's id
    local id seen=no
    for id in $(active_ids); do
        if [ $((id)) -eq $(($1)) ]; then seen=yes; continue; fi
        [ $seen = no ] || fail "the main menu lost the focus again, to $id: $(tr '\n' ' ' <"$tmp/active.log")"
    done
}
# A click on the panel during a drill makes the panel active, and the drill
# takes the keys back.
came_back() { # changes before the click, title
    [ $(($(active_changes) - $1)) -ge 2 ] && active_is "$2"
}
panel_click_in() { # title, what
    local before
    before=$(active_changes)
    click "$panel_title" 300 50
    wait_for "the panel active and the keys back in $1 after $2" came_back "$before" "$1"
}
# ... every time: repeated, so that a fault of one click in a few shows; and
# then nothing changes while the pupil answers.
panel_clicks_in_drill() {
    local i
    [ "$check_places" = yes ] || return 0
    for i in $(seq "${ZELMO_PANEL_CLICKS:-12}"); do
        panel_click_in "$exercise_title" "click $i on the panel"
    done
    settled=$(active_changes)
}
answered_in_peace() {
    [ "$check_places" = yes ] || return 0
    [ "$(active_changes)" -eq "$settled" ] && active_is "$exercise_title" ||
        fail "after the clicks on the panel the active window changed: $(tail -n 3 "$tmp/active.log" | tr '\n' ' ')"
}
# The width the program gives a window: it fixes the size of each.
fixed_width() {
    bounded xprop -id "$1" WM_NORMAL_HINTS | sed -n 's/.*minimum size: \([0-9]*\) by.*/\1/p'
}

# Starts the program with the panel; $zelmo is its id once both windows show.
start_with_panel() {
    : >"$tmp/zelmo.err"
    key_logs=()
    "$bin/zelmo" 2>"$tmp/zelmo.err" &
    zelmo=$!
    note "$zelmo"
    wait_for "the panel" shown "$panel_title"
    wait_for "the main menu" shown "$main_title"
}

# Alt+A held down in the main menu opens the addition options dialog once,
# and the dialog stays: its "&Abbrechen" has the same access key, and the
# key's repeats reach it. X repeats a held key as a release and a press; on a
# busy machine Qt often does not mark them as a repeat. Spies on the X
# server's side log the main menu being mapped again and count the repeats
# the dialog's window is sent: the key comes up only once the dialog has
# been sent some, however long that takes on this machine.
add_options_title="Optionen zur Übung von Addition und Subtraktion"
# Lines xev wrote for the key a: two for each repeat, a release and a press.
a_events() { grep -c 'keysym 0x61, a)' "$tmp/dialog-keys.log" || true; }
repeats_sent() { [ "$(a_events)" -ge 6 ]; }
main_maps() { grep -c '^MapNotify' "$tmp/main-map.log" || true; }
held_access_key() {
    local main main_spy dialog_spy
    main=$(win "$main_title")
    spy_on "$main" "$tmp/main-map.log" structure
    main_spy=$spy
    bounded xdotool keydown alt+a
    wait_for "the options dialog opened by the held Alt+A" shown "$add_options_title"
    spy_on "$(win "$add_options_title")" "$tmp/dialog-keys.log" keyboard
    dialog_spy=$spy
    # Without the fault the dialog takes the repeats and stays; with it the
    # dialog may be gone, and the main menu back, before they are counted.
    repeats_or_flash() { repeats_sent || [ "$(main_maps)" -gt 0 ]; }
    poll repeats_or_flash || true
    bounded xdotool keyup alt+a
    [ "$(main_maps)" -eq 0 ] || fail "the held Alt+A brought the main menu back $(main_maps) times"
    repeats_sent || fail "the options dialog was sent no repeats of the held Alt+A ($(a_events) events)"
    shown "$add_options_title" && active_is "$add_options_title" ||
        fail "the options dialog did not stay open and active after the held Alt+A"
    gone "$main_title" || fail "the main menu came back after the held Alt+A"
    log "  Alt+A held for $(($(a_events) / 2)) repeats: one options dialog, which stayed"
    # A quick Alt+A then cancels it; the main menu comes back once, which
    # also shows that no repeat left over closed the dialog before.
    bounded xdotool key alt+a
    wait_for "the options dialog closed" gone "$add_options_title"
    expect_window "$main_title" 0 100
    mapped_again() { [ "$(main_maps)" -ge 1 ]; }
    wait_for "the main menu's map in the spy's log" mapped_again
    [ "$(main_maps)" -eq 1 ] || fail "the main menu was mapped $(main_maps) times, expected once"
    stop "$dialog_spy"
    stop "$main_spy"
}

road() { # keyboard|mouse
    local how=$1 zelmo w1 w2 main exercise
    start_with_panel
    if [ "$check_places" = yes ]; then
        wait_for "the main menu at (0,100)" corner_is "$main_title" 0 100
        report_places
        # Every window manager here draws a title bar: without any frame the
        # places would come out right for the wrong reason.
        has_title_bar "$main_title" || fail "the main menu has no title bar ($(frame_of "$main_title"))"
    fi
    check_panel "$main_title"
    asks_for "$panel_title" yes
    shot start
    start_active_list

    # The pupil turns to the main menu; the panel must not take the focus
    # back, so that access keys reach the main menu.
    if [ $how = keyboard ]; then
        bounded xdotool windowactivate "$(win "$main_title")"
    else
        if [ "$frames_take_clicks" = yes ]; then
            bounded xdotool mousemove --window "$(win "$main_title")" 68 -8 click 1
        else
            # The column right of the buttons.
            click "$main_title" 137 80
        fi
    fi
    wait_for "the main menu active" active_is "$main_title"
    main=$(win "$main_title")
    wait_for "the main menu in the list of active windows" listed_active "$main"
    # A key the main menu does nothing with: once the program has read it
    # there, it has also answered its turn, which it was told of before.
    keys_to "$main_title" 1 key shift
    stayed_active "$main"
    active_is "$main_title" || fail "the main menu lost the focus again"

    if [ $how = keyboard ]; then keys_to "$main_title" 2 key alt+v; else click "$main_title" 68 62; fi
    expect_window "$options_title" 196 188
    check_panel "$options_title"
    # A click on the panel during the drill leaves the keys with the dialog.
    panel_click_in "$options_title" "a click on the panel"
    if [ $how = mouse ]; then
        # The panel stays on top and covers the buttons of the dialog and of
        # the exercise window: the pupil drags it away by its title bar.
        drag_panel_away
        wait_for "the panel dragged away" panel_low
        wait_for "the focus back in the options dialog" active_is "$options_title"
    fi

    if [ $how = keyboard ]; then bounded xdotool key alt+s; else click "$options_title" 45 132; fi
    expect_window "$exercise_title" 112 193
    check_panel "$exercise_title"
    panel_clicks_in_drill
    shot exercise
    exercise=$(win "$exercise_title")
    w1=$(fixed_width "$exercise")
    # Answer; the verdict comes once the program has read the Return.
    keys_to "$exercise_title" 1 type --delay 50 1
    keys_to "$exercise_title" 1 key Tab
    keys_to "$exercise_title" 1 type --delay 50 2
    keys_to "$exercise_title" 1 key Return
    answered_in_peace
    shot answer
    # The next exercise. With two terms the verdict's place sets the width,
    # the same for every exercise; the first one may not come out wider or
    # narrower. The program reads the keys in order: once the window has
    # gone on the next key, it has set the next exercise's width.
    bounded xdotool key Return

    if [ $how = keyboard ]; then bounded xdotool key alt+a; else click "$exercise_title" 154 123; fi
    wait_for "the exercise window closed" gone "$exercise_title"
    w2=$(fixed_width "$exercise")
    [ -n "$w1" ] && [ "$w1" = "$w2" ] || fail "first exercise $w1 wide, the next $w2"
    expect_window "$options_title" 196 188

    if [ $how = keyboard ]; then bounded xdotool key alt+a; else click "$options_title" 125 132; fi
    wait_for "the options dialog closed" gone "$options_title"
    expect_window "$main_title" 0 100
    check_panel "$main_title"

    if [ $how = keyboard ]; then bounded xdotool key alt+z; else click "$main_title" 68 87; fi
    expect_window "$factor_title" 225 176
    check_panel "$factor_title"
    keys_to "$factor_title" 2 type --delay 50 12
    keys_to "$factor_title" 1 key Return
    shot factor
    # "&Zurück" shares its access key with "&Zerlegen": Tab from the number
    # field reaches it.
    if [ $how = keyboard ]; then bounded xdotool key Tab space; else click "$factor_title" 45 76; fi
    wait_for "the factorisation window closed" gone "$factor_title"
    expect_window "$main_title" 0 100
    # Held keys are X's own repeats on the Xvfb display, with no compositor
    # in between; one window manager is enough.
    if [ $how = keyboard ] && [ $wm = openbox ]; then held_access_key; fi

    stop "$active_spy"
    if [ $how = keyboard ]; then bounded xdotool key alt+e; else click "$main_title" 68 142; fi
    ended $zelmo
    [ ! -s "$tmp/zelmo.err" ] || fail "a normal start printed something"
    log "$how: the road passed"
}

# What a window asks the window manager for. _MOTIF_WM_HINTS (flags,
# functions, decorations): the functions offered are listed, without
# minimise and maximise, with close only where the window has a close box;
# the caption bar is kept. WM_NORMAL_HINTS: a size the pupil cannot change.
asks_for() { # title, closebox yes|no
    local id hints flags functions decorations sizes min max
    id=$(win "$1")
    hints=$(bounded xprop -id "$id" _MOTIF_WM_HINTS | sed -n 's/.*= //p' | tr -d ' ')
    [ -n "$hints" ] || fail "'$1' sets no _MOTIF_WM_HINTS"
    IFS=, read -r flags functions decorations _ <<<"$hints"
    ((flags & 1)) || fail "'$1' leaves every function to the window manager ($hints)"
    ((!(functions & 0x19))) || fail "'$1' offers to minimise or maximise ($hints)"
    if [ "$2" = yes ]; then
        ((functions & 0x20)) || fail "'$1' offers no close box ($hints)"
    else
        ((!(functions & 0x20))) || fail "'$1' offers a close box ($hints)"
    fi
    if ((flags & 2)); then
        ((decorations & 0x9)) || fail "'$1' asks for no caption bar ($hints)"
        ((!(decorations & 0x60))) || fail "'$1' asks for a minimise or maximise button ($hints)"
    fi
    sizes=$(bounded xprop -id "$id" WM_NORMAL_HINTS)
    min=$(sed -n 's/.*minimum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$sizes")
    max=$(sed -n 's/.*maximum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$sizes")
    [ -n "$min" ] && [ "$min" = "$max" ] || fail "'$1' can be resized ($sizes)"
    log "  $1 asks for $hints, size $min"
}

# A window the pupil moved comes back where the pupil left it when the
# program hides it and shows it again.
moved_to() { # title, x, y: the outer corner has left (x, y)
    local g
    g=$(outer "$(win "$1")") || return 1
    [ "$(cut -d' ' -f1-2 <<<"$g")" != "$2 $3" ]
}
corner_of() { outer "$(win "$1")" | cut -d' ' -f1-2; }
move_window() { # title, x, y of the client area, old outer x, y
    bounded xdotool windowmove "$(win "$1")" "$2" "$3"
    wait_for "'$1' moved" moved_to "$1" "$4" "$5"
}

moved_windows_come_back() {
    local zelmo main options exercise
    : >"$tmp/zelmo.err"
    "$bin/zelmo" adfree 2>"$tmp/zelmo.err" &
    zelmo=$!
    note "$zelmo"
    wait_for "the main menu" shown "$main_title"
    bounded xdotool windowactivate "$(win "$main_title")"
    expect_window "$main_title" 0 100
    asks_for "$main_title" yes

    move_window "$main_title" 300 250 0 100
    main=$(corner_of "$main_title")
    bounded xdotool key alt+z
    expect_window "$factor_title" 225 176
    asks_for "$factor_title" no
    bounded xdotool key Tab space
    wait_for "the factorisation window closed" gone "$factor_title"
    expect_window "$main_title" $main

    bounded xdotool key alt+v
    expect_window "$options_title" 196 188
    asks_for "$options_title" no
    move_window "$options_title" 420 330 196 188
    options=$(corner_of "$options_title")
    bounded xdotool key alt+s
    expect_window "$exercise_title" 112 193
    asks_for "$exercise_title" no
    move_window "$exercise_title" 60 420 112 193
    exercise=$(corner_of "$exercise_title")
    bounded xdotool key alt+a
    wait_for "the exercise window closed" gone "$exercise_title"
    expect_window "$options_title" $options
    bounded xdotool key alt+s
    expect_window "$exercise_title" $exercise
    bounded xdotool key alt+a
    wait_for "the exercise window closed" gone "$exercise_title"
    expect_window "$options_title" $options
    bounded xdotool key alt+a
    wait_for "the options dialog closed" gone "$options_title"
    expect_window "$main_title" $main

    bounded xdotool key alt+e
    ended $zelmo
    log "moved windows come back where the pupil left them: main menu at $main, options dialog at $options, exercise window at $exercise"
}

# ---- The roads.
road_full() {
    road keyboard
    road mouse
    moved_windows_come_back
}
road_short() { road keyboard; }

# Without a window manager there is no stay-on-top state: the panel raises
# itself above each window that opens, and the keys stay with that window.
focus_is() { [ $(($(bounded xdotool getwindowfocus))) -eq $(($(win "$1"))) ]; }
on_top() { # upper, lower: in the root window's stacking order
    local list i=0 pu=-1 pl=-1 id upper lower
    upper=$(win "$1") lower=$(win "$2")
    list=$(bounded xwininfo -root -children | awk '/^ +0x/{print $1}')
    for id in $list; do
        [ $((id)) -eq $((upper)) ] && pu=$i
        [ $((id)) -eq $((lower)) ] && pl=$i
        i=$((i + 1))
    done
    # xwininfo lists the children from the top down.
    [ $pl -ge 0 ] && [ $pu -ge 0 ] && [ $pu -lt $pl ]
}
# Each time the panel got the focus, X told it so. (While the focus falls
# back to the root window between two windows of the program, the window
# under the pointer is told, with the detail NotifyPointer: that is no
# focus of its own.)
panel_focused() { grep -A1 '^FocusIn' "$tmp/panel-focus.log" | grep 'detail' | grep -v NotifyPointer || true; }
panel_kept_out() { # the window that must have kept the keys
    [ -z "$(panel_focused)" ] || fail "the panel took the focus from $1: $(panel_focused | tr '\n' ' ')"
}
road_bare() {
    local zelmo
    "$bin/zelmo" 2>"$tmp/zelmo.err" &
    zelmo=$!
    note "$zelmo"
    wait_for "the panel" shown "$panel_title"
    wait_for "the main menu" shown "$main_title"
    bounded xdotool windowfocus "$(win "$main_title")"
    wait_for "the focus in the main menu" focus_is "$main_title"
    spy_on "$(win "$panel_title")" "$tmp/panel-focus.log" focus
    bounded xdotool key alt+v
    wait_for "the options dialog" shown "$options_title"
    wait_for "the panel above the options dialog" on_top "$panel_title" "$options_title"
    wait_for "the focus in the options dialog" focus_is "$options_title"
    # The keys reach the dialog: the program reads them there.
    keys_to "$options_title" 2 key alt+s
    panel_kept_out "the options dialog"
    wait_for "the exercise window" shown "$exercise_title"
    wait_for "the panel above the exercise window" on_top "$panel_title" "$exercise_title"
    wait_for "the focus in the exercise window" focus_is "$exercise_title"
    keys_to "$exercise_title" 1 type --delay 50 1
    panel_kept_out "the exercise window"
    shot bare
    bounded xdotool key alt+a
    wait_for "the options dialog again" shown "$options_title"
    wait_for "the focus in the options dialog" focus_is "$options_title"
    bounded xdotool key alt+a
    wait_for "the main menu again" shown "$main_title"
    wait_for "the focus in the main menu" focus_is "$main_title"
    panel_kept_out "the drill"
    bounded xdotool key alt+e
    ended $zelmo
    log "without a window manager the panel stays on top and the keys stay in the drill"
}

# Every frame comes after the windows were placed, as under a window
# manager that frames later than the program waits: once framed, each
# window has its outer corner where it belongs and the panel hangs from the
# main menu's framed outer corner.
road_late() {
    local zelmo
    start_with_panel
    ready_wm
    wait_for "the main menu framed" has_title_bar "$main_title"
    wait_for "the main menu at (0,100), is at ($(outer "$(win "$main_title")" || true))" corner_is "$main_title" 0 100
    wait_for "the panel under the main menu ($(outer "$(win "$panel_title")" || true))" panel_under_main
    report_places
    shot late
    bounded xdotool windowactivate "$(win "$main_title")"
    wait_for "the main menu active" active_is "$main_title"
    bounded xdotool key alt+e
    ended $zelmo
    [ ! -s "$tmp/zelmo.err" ] || fail "a normal start printed something"
    log "framed after the start, the windows and the panel are at their places"
}

# A Wayland session with XWayland: the program picks X11.
cpu() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# The program has used no processor time for half a second (five polls in
# a row): its start is over and it waits for the pupil.
idle_polls=0 idle_cpu=""
idle() {
    local c
    c=$(cpu "$1") || return 1
    if [ "$c" = "$idle_cpu" ]; then idle_polls=$((idle_polls + 1)); else idle_polls=0 idle_cpu=$c; fi
    [ $idle_polls -ge 5 ]
}
road_weston() {
    local zelmo
    export WAYLAND_DISPLAY=zelmo-wl
    DISPLAY=$(xwayland_display)
    export DISPLAY
    # The windows appear on XWayland's X display. (Xwayland takes no
    # synthetic keys or clicks, so the road is driven on the window managers
    # above.)
    "$bin/zelmo" 2>"$tmp/zelmo.err" &
    zelmo=$!
    note "$zelmo"
    wait_for "the main menu on XWayland" shown "$main_title"
    wait_for "the panel on XWayland" shown "$panel_title"
    shot xwayland
    alive $zelmo || fail "the program ended"
    [ ! -s "$tmp/zelmo.err" ] || fail "a normal start printed something"
    log "with WAYLAND_DISPLAY and DISPLAY both set the windows are on XWayland's $DISPLAY"
    stop $zelmo
    # Wayland alone: the program runs natively and says once why windows
    # do not keep their places.
    env -u DISPLAY "$bin/zelmo" adfree 2>"$tmp/zelmo.err" &
    zelmo=$!
    note "$zelmo"
    have_note() { grep -q "Wayland" "$tmp/zelmo.err"; }
    wait_for "the note on Wayland" have_note
    wait_for "the program's start on Wayland to end" idle $zelmo
    alive $zelmo || fail "the program did not keep running on Wayland"
    [ "$(wc -l <"$tmp/zelmo.err")" -eq 1 ] || fail "more than the one note: $(cat "$tmp/zelmo.err")"
    log "Wayland only: $(cat "$tmp/zelmo.err")"
    stop $zelmo
}

"road_$road_kind"
log "passed"
