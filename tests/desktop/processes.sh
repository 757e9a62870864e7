# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the desktop tests: a private folder $tmp, the processes a test
# started (pids), stopped by their ids in reverse order at the end also when
# a step fails, and a bounded wait. The test defines fail() and sets
# $deadline before it waits; a test that leaves more behind than its
# processes (lock files of a display) defines after_stop() to clear it.

tmp=$(mktemp -d)
chmod 700 "$tmp"
pids=()
stop_all() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
    done
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        for _ in $(seq 50); do kill -0 "${pids[i]}" 2>/dev/null || break; sleep 0.1; done
        kill -9 "${pids[i]}" 2>/dev/null || true
    done
    if declare -F after_stop >/dev/null; then after_stop || true; fi
    rm -rf "$tmp"
}
trap stop_all EXIT

# A process that has ended and been reaped is no longer ours to stop: its
# number may belong to someone else by then.
forget() {
    local keep=() p
    for p in "${pids[@]}"; do [ "$p" = "$1" ] || keep+=("$p"); done
    pids=("${keep[@]}")
}

# Polls a command until it succeeds; false after the deadline.
poll() {
    local end=$((SECONDS + deadline))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}

# The same, failing the test after the deadline.
wait_for() {
    local what=$1
    shift
    poll "$@" || fail "timed out waiting for $what"
}

# Stops one process by its id, bounded, and forgets it.
stop_one() {
    kill "$1" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
    forget "$1"
}
