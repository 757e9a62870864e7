#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Zelmo and runs its tests, by tier (the labels in tests/CMakeLists.txt).
#
#   scripts/test.sh          everything, as CI runs it: every tier of the
#                            normal build; unit, window and process tests again
#                            under AddressSanitizer with UndefinedBehaviorSanitizer,
#                            the help thread under ThreadSanitizer; each fuzzer
#                            briefly; and beside all that from the start the
#                            Windows edition, cross-built (Qt for Windows built
#                            once into a cache folder) and tested under Wine.
#   scripts/test.sh quick    the unit and window tests of the normal build,
#                            for daily work.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-all}
case $mode in
all | quick) ;;
*)
    echo "usage: scripts/test.sh [quick]" >&2
    exit 2
    ;;
esac

jobs=$(nproc)
mkdir -p build
# Each step says when it starts, counted from the start of the command.
section() { printf '== %s (at %d:%02d)\n' "$*" $((SECONDS / 60)) $((SECONDS % 60)); }
if [ "$mode" = all ]; then
    # The Windows edition runs beside the Linux part: Qt for Windows first
    # (at once when it is in the cache), then the edition's own build and its
    # tests under Wine. Its output goes to build/win.log. Qt's build is niced,
    # but in a session of its own: where the kernel shares the processors
    # between sessions (Debian's does), it gets an even share with the Linux
    # part, which suits the longest step of a new machine.
    scripts/deps.sh win
    QT_QPA_PLATFORM=offscreen setsid bash -c 'nice -n 19 scripts/build-qt-win.sh >build/qt-win.log 2>&1 ||
        { tail -n 40 build/qt-win.log; echo "Qt for Windows did not build (build/qt-win.log)"; exit 1; }
        exec scripts/test-win.sh' >build/win.log 2>&1 &
    windows=$!
    # Stopped with its group at the end only while it still runs: once it
    # has ended, this shell has reaped it and the number is no longer ours.
    trap 'jobs -rp | grep -qx "$windows" && kill -- -"$windows" 2>/dev/null || true' EXIT
fi
scripts/deps.sh test
export QT_QPA_PLATFORM=offscreen
# A compiler cache outside the clone, found again by the next clone: with
# file names relative to the source folder in every object, a clone in
# another folder hits it too.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-3G}
launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache

section normal build
# Release, as the package is built: the release test compares the package
# of this build with one built from the source tarball.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Release "$launcher" >/dev/null
cmake --build build/test -j "$jobs"
if [ "$mode" = quick ]; then
    ctest --test-dir build/test --output-on-failure -j "$jobs" -L 'unit|gui'
    exit 0
fi
ctest --test-dir build/test --output-on-failure -j "$jobs"

section "sanitizer build (address, undefined)"
san="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug "$launcher" \
    -DZELMO_BUILD_BENCHMARKS=OFF \
    -DCMAKE_CXX_FLAGS="$san" -DCMAKE_EXE_LINKER_FLAGS="$san" -DCMAKE_SHARED_LINKER_FLAGS="$san" >/dev/null
cmake --build build/asan -j "$jobs"
(
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
    # What our code does, once: not the packaging, not the desktop plumbing,
    # not the same tests again on a scaled screen.
    ctest --test-dir build/asan --output-on-failure -j "$jobs" -L 'unit|gui|process' -LE scale
)

section "thread sanitizer (the help thread)"
tsan="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$launcher" \
    -DZELMO_BUILD_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS="$tsan" -DCMAKE_EXE_LINKER_FLAGS="$tsan" >/dev/null
cmake --build build/tsan -j "$jobs" --target test_help_winhelp
ctest --test-dir build/tsan --output-on-failure -L threads

if command -v clang++ >/dev/null 2>&1 && [ -d fuzz ] && [ -f fuzz/CMakeLists.txt ]; then
    section "fuzzers (short run)"
    cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$launcher" \
        -DCMAKE_CXX_COMPILER=clang++ -DZELMO_BUILD_FUZZERS=ON -DZELMO_BUILD_GUI=OFF \
        -DZELMO_BUILD_TESTS=OFF -DZELMO_BUILD_BENCHMARKS=OFF >/dev/null
    cmake --build build/fuzz -j "$jobs"
    # All at once: each runs on one processor for its given time.
    fuzzers=() names=()
    for f in build/fuzz/fuzz/fuzz_*; do
        [ -x "$f" ] || continue
        name=$(basename "$f")
        scratch="build/fuzz/corpus/$name"
        mkdir -p "$scratch"
        dict=()
        case "$name" in fuzz_strtoint | fuzz_antwort) dict=(-dict=fuzz/fuzz_strtoint.dict) ;; esac
        "$f" -max_total_time="${ZELMO_FUZZ_SECONDS:-20}" -timeout=10 -artifact_prefix=build/fuzz/ \
            -print_final_stats=1 "${dict[@]}" "$scratch" "fuzz/corpus/$name" >"build/fuzz/$name.log" 2>&1 &
        fuzzers+=($!) names+=("$name")
    done
    found=0
    for i in "${!fuzzers[@]}"; do
        status=0
        wait "${fuzzers[i]}" || status=$?
        echo "-- ${names[i]}"
        tail -n 6 "build/fuzz/${names[i]}.log"
        [ $status -eq 0 ] || { echo "${names[i]} found a fault (build/fuzz/${names[i]}.log)" >&2; found=1; }
    done
    [ $found -eq 0 ] || exit 1
fi
section "Windows edition (beside the Linux part since the start)"
windows_status=0
wait "$windows" || windows_status=$?
# Reaped now: its number is no longer ours to signal.
trap - EXIT
cat build/win.log
if [ $windows_status -ne 0 ]; then
    echo "The Windows edition failed (build/win.log)" >&2
    exit 1
fi
section "all tests passed"
