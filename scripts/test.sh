#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Zelmo and runs its tests, by tier (the labels in tests/CMakeLists.txt).
#
#   scripts/test.sh          everything, as CI runs it: every tier of the
#                            normal build; beside it, unit, window and process
#                            tests again under AddressSanitizer with
#                            UndefinedBehaviorSanitizer, the help thread under
#                            ThreadSanitizer and each fuzzer briefly
#                            (scripts/test-sanitizers.sh); and beside all that
#                            from the start the Windows edition, cross-built (Qt
#                            for Windows built once into a cache folder, at the
#                            lowest priority) and tested under Wine
#                            (scripts/test-win.sh).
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
if [ "$mode" = all ]; then
    # The Windows edition runs beside the Linux part: Qt for Windows first,
    # at the lowest priority, in the time the Linux part leaves the
    # processors idle (at once when it is in the cache), then the edition's
    # own build and its tests under Wine. Its output goes to build/win.log.
    scripts/deps.sh win
    QT_QPA_PLATFORM=offscreen setsid bash -c 'nice -n 19 scripts/build-qt-win.sh >build/qt-win.log 2>&1 ||
        { tail -n 40 build/qt-win.log; echo "Qt for Windows did not build (build/qt-win.log)"; exit 1; }
        exec scripts/test-win.sh' >build/win.log 2>&1 &
    windows=$!
fi
# What runs beside (each in a session of its own) is stopped with its group
# at the end while it still runs: once it has ended and been waited for, its
# number is no longer ours.
stop_beside() {
    local job
    for job in $(jobs -rp); do kill -- -"$job" 2>/dev/null || true; done
}
trap stop_beside EXIT
scripts/deps.sh test
export QT_QPA_PLATFORM=offscreen
# A compiler cache outside the clone, found again by the next clone: with
# file names relative to the source folder in every object, a clone in
# another folder hits it too.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-3G}
launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache

echo "== normal build"
# Release, as the package is built: the release test compares the package
# of this build with one built from the source tarball.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Release "$launcher" >/dev/null
cmake --build build/test -j "$jobs"
if [ "$mode" = quick ]; then
    ctest --test-dir build/test --output-on-failure -j "$jobs" -L 'unit|gui'
    exit 0
fi
# The sanitizer builds and the fuzzers beside the normal suite, which spends
# most of its time waiting for desktop components. Output: build/sanitizers.log.
setsid scripts/test-sanitizers.sh >build/sanitizers.log 2>&1 &
sanitizers=$!
ctest --test-dir build/test --output-on-failure -j "$jobs"

echo "== sanitizers and fuzzers (beside the normal suite)"
sanitizers_status=0
wait "$sanitizers" || sanitizers_status=$?
cat build/sanitizers.log
if [ $sanitizers_status -ne 0 ]; then
    echo "The sanitizer run failed (build/sanitizers.log)" >&2
    exit 1
fi

echo "== Windows edition (beside the Linux part since the start)"
windows_status=0
wait "$windows" || windows_status=$?
cat build/win.log
if [ $windows_status -ne 0 ]; then
    echo "The Windows edition failed (build/win.log)" >&2
    exit 1
fi
echo "All tests passed."
