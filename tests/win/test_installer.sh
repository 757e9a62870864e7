#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows downloads: builds the installer and the portable zip, checks
# what they hold, then under Wine installs for the current user and for all
# users, starts the installed program and ends it as Windows asks a program
# to end, and uninstalls: afterwards nothing of Zelmo is left, neither files
# nor the Start-menu entry nor registry keys.
#
# Usage: test_installer.sh BUILD_DIR DIST_DIR VERSION WORK_DIR WININFO.exe WINE_PREFIX
set -euo pipefail
build=$1
dist=$2
version=$3
work=$4
wininfo=$5
template=$6
harness_name=installer
. "$(dirname "$0")/../harness/lib.sh"
. "$(dirname "$0")/prefix.sh"
deadline=${ZELMO_TEST_DEADLINE:-60}

cmake --build "$build" --target windows-dist >/dev/null
setup=$dist/Zelmo-$version-setup.exe
zip=$dist/Zelmo-$version-portable.zip
[ -s "$setup" ] || fail "no installer"
[ -s "$zip" ] || fail "no portable zip"
file "$setup" | grep -q "PE32+ executable (GUI) x86-64" || fail "the installer is not a 64-bit Windows program: $(file -b "$setup")"
log "installer $(du -k "$setup" | cut -f1) kB, zip $(du -k "$zip" | cut -f1) kB"

# What both carry: the programs, the help file beside them, the licences of
# Zelmo, Qt and the MinGW run-time, and the source offer.
listing=$(unzip -Z1 "$zip")
for f in zelmo.exe zelmo-help.exe zelmo.hlp LIZENZ.txt QUELLTEXT.txt LIESMICH.txt Lizenzen/Qt-LGPL-3.0-only.txt \
    Lizenzen/Qt-GPL-3.0-only.txt Lizenzen/Qt-debian-copyright.txt Lizenzen/mingw-w64-common-copyright.txt; do
    grep -qx "Zelmo-$version/$f" <<<"$listing" || fail "the zip lacks $f"
done
# Static: nothing but the system's own DLLs.
for exe in zelmo.exe zelmo-help.exe; do
    unzip -p "$zip" "Zelmo-$version/$exe" >"$work.$exe"
    deps=$(x86_64-w64-mingw32-objdump -p "$work.$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
    rm -f "$work.$exe"
    for dll in $deps; do
        case $dll in
        kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | shell32.dll | ole32.dll | oleaut32.dll | \
            comdlg32.dll | imm32.dll | winmm.dll | ws2_32.dll | uxtheme.dll | dwmapi.dll | version.dll | \
            shlwapi.dll | netapi32.dll | userenv.dll | uiautomationcore.dll | d3d9.dll | d3d11.dll | \
            dxgi.dll | dwrite.dll | setupapi.dll | mpr.dll | authz.dll | iphlpapi.dll | crypt32.dll | \
            msvcrt.dll | api-ms-win-*.dll | wtsapi32.dll | d2d1.dll | secur32.dll | comctl32.dll | \
            shcore.dll | bcrypt.dll | ntdll.dll | dnsapi.dll | winspool.drv | opengl32.dll | rpcrt4.dll | \
            winhttp.dll) ;;
        *) fail "$exe needs $dll, which Windows does not bring" ;;
        esac
    done
done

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
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Zelmo'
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

round() { # mode: CurrentUser|AllUsers, the folder, the Start menu, the registry root
    local mode=$1 folder=$2 menu=$3 root=$4 before after
    before=$(snapshot)
    wine "$setup" /S "/$mode"
    timeout 120 wineserver -w
    for f in zelmo.exe zelmo-help.exe zelmo.hlp LIZENZ.txt QUELLTEXT.txt uninstall.exe; do
        [ -f "$drive/$folder/$f" ] || fail "$mode: $folder/$f not installed"
    done
    [ -f "$drive/$menu/Zelmo.lnk" ] || fail "$mode: no Start-menu entry in $menu"
    wine reg query "$root\\$key" /v InstallLocation >/dev/null 2>&1 || fail "$mode: no uninstall entry in $root"
    log "$mode: installed in C:/$folder"
    start_and_end "C:\\${folder//\//\\}"
    log "$mode: the installed program started and ended"

    wine "$drive/$folder/uninstall.exe" /S
    # The uninstaller goes on from a copy of itself; it is done when Wine is.
    timeout 120 wineserver -w
    after=$(snapshot)
    [ "$before" = "$after" ] || fail "$mode: not as before: $(diff <(echo "$before") <(echo "$after") | grep "^[<>]" | head -40)"
    ! wine reg query "$root\\$key" >/dev/null 2>&1 || fail "$mode: the uninstall entry is still there"
    log "$mode: uninstalled, nothing left"
}

round CurrentUser "users/$(id -un)/AppData/Local/Programs/Zelmo" \
    "users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs" HKCU
round AllUsers "Program Files/Zelmo" "ProgramData/Microsoft/Windows/Start Menu/Programs" HKLM
log "passed"
