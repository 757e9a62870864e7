# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by every test script that starts processes; the test itself runs
# under own.py, which owns its process group and whatever is left at the end.
# Drivers written in Python find the same in harness.py.
#
# What it gives the test:
#   $tmp                a private folder, removed at the end
#   $deadline           the bound of a wait in seconds (ZELMO_TEST_DEADLINE, 30)
#   log MSG / fail MSG  a line on stdout / a failure on stderr and exit 1;
#                       a test may define on_fail to add what it knows
#   note PID            takes a process into the test's care by its id and
#                       mark (start time), as soon as it is known
#   alive PID           the noted process still runs (not a zombie)
#   signal_to SIG PID   signals the noted process, never another that got
#                       its number since
#   signal_group SIG PID  signals the process group a noted, running
#                       process leads (one started with setsid)
#   stop PID            ends a noted process: SIGTERM, bounded, then SIGKILL
#   poll CMD...         runs CMD until it succeeds; false after $deadline
#   within S CMD...     the same with a bound of S seconds
#   wait_for [-t S] WHAT CMD...  the same, failing the test with WHAT
#   start_xvfb [WxHxD]  a private X server; exports DISPLAY
# At the end every noted process still running is stopped, newest first,
# then after_stop runs if the test defines it (lock files and the like).

harness=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
harness_name=${harness_name:-$(basename "$0" .sh)}
deadline=${ZELMO_TEST_DEADLINE:-30}
tmp=$(mktemp -d)
chmod 700 "$tmp"
declare -A marks=()
noted=()

log() { echo "[$harness_name] $*"; }
fail() {
    echo "[$harness_name] FAIL: $*" >&2
    if declare -F on_fail >/dev/null; then on_fail || true; fi
    exit 1
}

note() {
    local mark
    mark=$(python3 "$harness/proc.py" mark "$1") || return 0 # gone already
    [ "${marks[$1]:-}" != "$mark" ] || return 0
    marks[$1]=$mark
    noted+=("$1")
}

alive() {
    local stat fields
    [ -n "${marks[$1]:-}" ] || return 1
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    read -ra fields <<<"${stat##*) }"
    [ "${fields[0]}" != Z ] && [ "${fields[19]}" = "${marks[$1]}" ]
}

signal_to() {
    [ -n "${marks[$2]:-}" ] || return 1
    python3 "$harness/proc.py" signal "$1" "$2" "${marks[$2]}"
}

signal_group() {
    [ -n "${marks[$2]:-}" ] || return 1
    python3 "$harness/proc.py" group "$1" "$2" "${marks[$2]}"
}

# Waits until a noted process has ended, at most $1 seconds.
ended_within() {
    [ -n "${marks[$2]:-}" ] || return 0
    python3 "$harness/proc.py" wait "$1" "$2" "${marks[$2]}"
}

stop() {
    [ -n "${marks[$1]:-}" ] || return 0
    { signal_to TERM "$1" && ! ended_within 5 "$1" && signal_to KILL "$1" && ended_within 5 "$1"; } || true
    # A child of this shell is reaped here; that of another process by it.
    wait "$1" 2>/dev/null || true
    unset "marks[$1]"
}

poll() {
    local end=$((SECONDS + deadline))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}

# poll with a bound of its own, in seconds.
within() {
    local bound=$1
    shift
    deadline=$bound poll "$@"
}

wait_for() {
    local bound=$deadline
    if [ "$1" = -t ]; then
        bound=$2
        shift 2
    fi
    local what=$1
    shift
    deadline=$bound poll "$@" || fail "timed out after ${bound}s waiting for $what"
}

# Xvfb picks a free display number itself and tells it only once it serves
# clients (its socket file appears before that). Without -noreset it starts
# over each time its last client leaves, and refuses the next one meanwhile.
start_xvfb() {
    local fd
    exec {fd}< <(exec Xvfb -displayfd 1 -noreset -nolisten tcp -screen 0 "${1:-1024x768x24}" 2>"$tmp/xvfb.err")
    xvfb=$!
    note "$xvfb"
    read -r -t "$deadline" -u "$fd" number || { cat "$tmp/xvfb.err" >&2; fail "Xvfb did not start"; }
    exec {fd}<&-
    export DISPLAY=:$number
}

_harness_end() {
    local i
    for ((i = ${#noted[@]} - 1; i >= 0; i--)); do stop "${noted[i]}"; done
    if declare -F after_stop >/dev/null; then after_stop || true; fi
    rm -rf "$tmp"
}
trap _harness_end EXIT
