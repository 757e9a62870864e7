#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The shipped Windows programs carry no offscreen platform: it is for the
# tests, which link it into their own copies. A static plugin leaves its
# class name in the program; the test copy shows that the check finds it.
# Each shipped program carries the manifest Windows starts it by (Windows 10
# and 11, per-monitor DPI awareness, asInvoker); the test copy has none, which
# shows that the check reads the resource and not just any bytes.
#
# Usage: test_shipped.sh TEST_COPY.exe -- SHIPPED.exe...
set -euo pipefail
plugin=QOffscreenIntegrationPlugin
has_plugin() { LC_ALL=C grep -a -q "$plugin" "$1"; }

test_copy=$1
shift 2
has_plugin "$test_copy" || { echo "FAIL: the check does not find $plugin in the test copy $test_copy" >&2; exit 1; }
status=0
for program in "$@"; do
    if has_plugin "$program"; then
        echo "FAIL: $program carries $plugin" >&2
        status=1
    else
        echo "$(basename "$program"): no offscreen platform"
    fi
done
manifest=$(dirname "$0")/manifest.py
python3 "$manifest" --absent "$test_copy" || { echo "FAIL: the check finds a manifest in the test copy" >&2; exit 1; }
python3 "$manifest" "$@" || status=1
exit $status
