#!/usr/bin/env bash
# Measures how long Zelmo takes from launch until its main menu is mapped on
# the screen, and its resident memory then. Runs on a private Xvfb display.
# Usage: bench/startup.sh [path/to/zelmo] [runs]
set -euo pipefail
zelmo=${1:-build/release/bin/zelmo}
runs=${2:-10}
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || {
    echo "needs Xvfb and xdotool (apt-get install xvfb xdotool)" >&2
    exit 1
}
display=:$((100 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
export DISPLAY=$display
# The server is up once a client can ask for the root window.
for _ in $(seq 200); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.05
done

times=()
for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$zelmo" adfree >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --name '^Zelmo 1\.1$' >/dev/null 2>&1; do
        kill -0 "$pid" 2>/dev/null || { echo "zelmo ended before its main menu appeared" >&2; exit 1; }
        sleep 0.005
    done
    end=$(date +%s%N)
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    times+=($(((end - start) / 1000000)))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "start-up to visible main menu over $runs runs: median ${sorted[$((runs / 2))]} ms, min ${sorted[0]} ms, max ${sorted[$((runs - 1))]} ms"
echo "resident memory after start-up: ${rss} KiB"
