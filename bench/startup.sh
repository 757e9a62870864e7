#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up time and idle memory of Zelmo beside a bare Qt window (one window,
# one button: the floor that Qt itself sets), on a private Xvfb display.
# Runs A = minimal window, B = "zelmo adfree", C = "zelmo" (main menu and
# promotion panel), in turn A B C A B C ..., after one warm-up round. Each
# run is timed from launch until its windows are mapped; its resident memory
# is read once it has gone idle.
#
# Usage: bench/startup.sh [build-folder] [rounds]
#        (defaults: build/release, 15; a Release build is what counts)
set -euo pipefail
build=${1:-build/release}
rounds=${2:-15}
watch=$build/bench/startwatch
minimal=$build/bench/minimal_window
zelmo=$build/bin/zelmo
for f in "$watch" "$minimal" "$zelmo"; do
    [ -x "$f" ] || {
        echo "missing $f; build first:" >&2
        echo "  cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build $build" >&2
        exit 1
    }
done
command -v Xvfb >/dev/null || {
    echo "needs Xvfb (apt-get install xvfb)" >&2
    exit 1
}
[ "$rounds" -ge 1 ] 2>/dev/null || { echo "rounds must be a positive number" >&2; exit 1; }

# Xvfb picks a free display number itself and reports it.
exec {fd}< <(Xvfb -displayfd 1 -nolisten tcp -screen 0 1024x768x24 2>/dev/null)
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
read -r -u "$fd" number
export DISPLAY=:$number
unset QT_QPA_PLATFORM QT_SCALE_FACTOR
runtime=$(mktemp -d)
export XDG_RUNTIME_DIR=$runtime

panel=$(sed -n 's|.*homepage_adresse = "https\?://\([^/"]*\).*|\1|p' "$(dirname "$0")/../promo/unit6.h")
results=$(mktemp)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$results" "$runtime"' EXIT

measure() { # label, then watcher arguments
    local label=$1 line
    shift
    line=$("$watch" "$@" | tail -n 1)
    echo "$label $line" | sed 's/ms=//; s/rss_kb=//'
}
round() {
    measure A -w Minimal -- "$minimal"
    measure B -w "Zelmo 1.1" -- "$zelmo" adfree
    measure C -w "Zelmo 1.1" -w "$panel" -- "$zelmo"
}

round >/dev/null # warm-up: file cache, font cache
for r in $(seq "$rounds"); do
    round | sed "s/^/$r /" >>"$results"
done

echo "Start-up on a private Xvfb display, $rounds rounds after one warm-up ($(date -u +%Y-%m-%d), $(nproc) cores)"
awk -v rounds="$rounds" '
    function median(a, n,   i, j, t) {
        for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    function stats(name, label, col, unit,   n, i, v, lo, hi) {
        n = 0; lo = ""; hi = ""
        for (i = 1; i <= rounds; i++) {
            v = val[label, i, col]; n++; s[n] = v
            if (lo == "" || v < lo) lo = v
            if (hi == "" || v > hi) hi = v
        }
        printf "  %-34s median %8.1f %s   min %8.1f   max %8.1f\n", name, median(s, n), unit, lo, hi
    }
    function ratio(name, num, col, bar,   i, m) {
        for (i = 1; i <= rounds; i++) q[i] = val[num, i, col] / val["A", i, col]
        m = median(q, rounds)
        if (bar > 0) printf "  %-34s median %8.3f   (bar %.2f: %s)\n", name, m, bar, m <= bar ? "holds" : "MISSED"
        else printf "  %-34s median %8.3f\n", name, m
    }
    { val[$2, $1, "ms"] = $3; val[$2, $1, "kb"] = $4 }
    END {
        print "time from launch until mapped"
        stats("A minimal window", "A", "ms", "ms")
        stats("B zelmo adfree (main menu)", "B", "ms", "ms")
        stats("C zelmo (main menu and panel)", "C", "ms", "ms")
        print "resident memory once idle"
        stats("A minimal window", "A", "kb", "kB")
        stats("B zelmo adfree", "B", "kb", "kB")
        stats("C zelmo", "C", "kb", "kB")
        print "ratios to the minimal window of the same round"
        ratio("time   B/A", "B", "ms", 1.15)
        ratio("time   C/A", "C", "ms", 0)
        ratio("memory B/A", "B", "kb", 1.25)
        ratio("memory C/A", "C", "kb", 0)
    }' "$results"
