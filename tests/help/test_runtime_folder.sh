#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# A run-time folder of the user's own on a read-only file system: the
# viewer could never make its socket there and would end at once. It listens
# in the user's cache folder instead, and says why under zelmo.help when
# asked to. The read-only mount lives in a mount namespace of the viewer's
# own (needs root, as the test command has; skipped without).
#
# Usage: test_runtime_folder.sh BUILD_BIN
#   BUILD_BIN   the folder of the viewer
set -euo pipefail

bin=$1
. "$(dirname "$0")/../harness/lib.sh"

command -v unshare >/dev/null || fail "unshare is missing (util-linux)"
if ! unshare -m --propagation private true 2>/dev/null; then
    echo "SKIP: cannot make a mount namespace (needs root, as the test command has)" >&2
    exit 77
fi

runtime=$tmp/laufzeit
home=$tmp/home
mkdir -m 700 "$runtime" "$home"
export HOME=$home
unset XDG_CACHE_HOME
export XDG_RUNTIME_DIR=$runtime
export QT_QPA_PLATFORM=offscreen
export QT_LOGGING_RULES="zelmo.help.info=true"
on_fail() { cat "$tmp/viewer.log" >&2; }

# The viewer without a server name takes the one of the user, as the
# program gives it.
unshare -m --propagation private sh -c 'mount -t tmpfs -o ro,mode=0700 none "$1" && exec "$2"' \
    sh "$runtime" "$bin/zelmo-help" >"$tmp/viewer.log" 2>&1 &
viewer=$!
note "$viewer"

listening() { [ -S "$home/.cache/zelmo/zelmo-help" ]; }
wait_for "the viewer's socket in the cache folder" listening
alive "$viewer" || fail "the viewer ended"
grep -q "cannot hold the viewer's socket.*Read-only file system" "$tmp/viewer.log" ||
    fail "the viewer did not say why it passed the run-time folder by"
stop "$viewer"

echo "read-only run-time folder: passed"
