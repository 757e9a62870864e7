#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The sanitizer builds and the fuzzers: the unit, window and process tests
# under AddressSanitizer with UndefinedBehaviorSanitizer, the help thread
# under ThreadSanitizer, each fuzzer briefly. Part of scripts/test.sh, which
# runs it beside the normal suite; it can also run on its own.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-3G}
launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache

echo "== sanitizer build (address, undefined)"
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

echo "== thread sanitizer (the help thread)"
tsan="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$launcher" \
    -DZELMO_BUILD_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS="$tsan" -DCMAKE_EXE_LINKER_FLAGS="$tsan" >/dev/null
cmake --build build/tsan -j "$jobs" --target test_help_winhelp
ctest --test-dir build/tsan --output-on-failure -L threads

if command -v clang++ >/dev/null 2>&1 && [ -d fuzz ] && [ -f fuzz/CMakeLists.txt ]; then
    echo "== fuzzers (short run)"
    cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$launcher" \
        -DCMAKE_CXX_COMPILER=clang++ -DZELMO_BUILD_FUZZERS=ON -DZELMO_BUILD_GUI=OFF \
        -DZELMO_BUILD_TESTS=OFF -DZELMO_BUILD_BENCHMARKS=OFF >/dev/null
    cmake --build build/fuzz -j "$jobs"
    for f in build/fuzz/fuzz/fuzz_*; do
        [ -x "$f" ] || continue
        name=$(basename "$f")
        echo "-- $name"
        scratch="build/fuzz/corpus/$name"
        mkdir -p "$scratch"
        dict=()
        case "$name" in fuzz_strtoint | fuzz_antwort) dict=(-dict=fuzz/fuzz_strtoint.dict) ;; esac
        "$f" -max_total_time="${ZELMO_FUZZ_SECONDS:-20}" -timeout=10 -artifact_prefix=build/fuzz/ \
            -print_final_stats=1 "${dict[@]}" "$scratch" "fuzz/corpus/$name" 2>&1 | tail -n 6
    done
fi
