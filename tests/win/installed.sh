# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the tests that install the Windows downloads under Wine, after
# lib.sh and prefix.sh: a copy of the build tree's prefix in $work/prefix
# with Wine's null display driver, and what the tests check there. The test
# sets $work, $template (the build tree's prefix) and $wininfo.

mkdir -p "$work"
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY
# The build tree's prefix (Wine's null display driver), copied afresh: a
# run cut short leaves an installation behind.
rm -f "$WINEPREFIX/.zelmo-ready"
copy_wine_prefix "$template"
# Wine's own server of this prefix, and the processes it still runs; it
# names the prefix, not a process.
after_stop() { timeout 20 wineserver -k 2>/dev/null || true; }

drive=$WINEPREFIX/drive_c
uninstall_keys='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# Everything on Wine's drive C: but the temporary folders.
snapshot() { (cd "$drive" && find . -path '*/Temp' -prune -o -print | sort); }

# The program, started from where it was installed, runs until Windows asks
# it to end (taskkill sends its windows WM_CLOSE) and then exits with 0. On
# Windows' own platform, as it ships: Wine's null display driver shows its
# windows nowhere.
start_and_end() { # folder
    local exe=$1/zelmo.exe pid status=0 program
    local unix
    unix=$(winepath -u "$exe" 2>/dev/null)
    wine "$unix" adfree >/dev/null 2>&1 &
    program=$!
    note $program
    end_window() { pid=$(wine "$wininfo" --class ZelmoEndRequests 2>/dev/null | tr -d '\r' | head -n 1); [ -n "$pid" ]; }
    wait_for "the installed program to start" end_window
    alive $program || fail "the installed program ended by itself"
    wine taskkill /PID "$pid" >/dev/null 2>&1 || fail "taskkill refused"
    # Left running, the harness stops it at the end.
    ended_within "$deadline" $program || fail "the installed program did not end when asked"
    wait $program || status=$?
    unset "marks[$program]"
    [ $status -eq 0 ] || fail "the installed program ended with status $status"
}

# A registry value, as reg prints it; empty when there is none.
reg_value() { # key name
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

# A size in KiB for the Apps entry is what the folder holds: each file
# counted in KiB, within a KiB per file of rounding.
check_kib() { # what, the folder, the size
    local files bytes expected
    files=$(find "$2" -type f | wc -l)
    bytes=$(find "$2" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
    expected=$((bytes / 1024))
    (($3 >= expected && $3 <= expected + files)) ||
        fail "$1: the Apps entry's size is $3 KiB, the folder holds $expected KiB in $files files"
    log "$1: Apps entry with $3 KiB"
}

# The size in the Apps entry itself.
check_size() { # what, the folder, the entry's key
    local size
    size=$(reg_value "$3" EstimatedSize)
    [[ $size == 0x* ]] || fail "$1: no EstimatedSize in the Apps entry (got '$size')"
    check_kib "$1" "$2" $((size))
}

# The arguments of a Start-menu entry are those expected.
check_entry() { # what, the .lnk, the arguments
    local got
    [ -f "$2" ] || fail "$1: no Start-menu entry $2"
    got=$(python3 "$(dirname "${BASH_SOURCE[0]}")/lnk.py" "$2") || fail "$1: the Start-menu entry is no shortcut"
    [ "$got" = "$3" ] || fail "$1: the Start-menu entry passes '$got', not '$3'"
}
