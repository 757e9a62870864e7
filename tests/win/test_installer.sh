#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows downloads: builds the installer and the portable zip, checks
# what they hold, then under Wine installs for the current user and for all
# users, starts the installed program and ends it as Windows asks a program
# to end, and uninstalls: afterwards nothing of Zelmo is left, neither files
# nor the Start-menu entry nor registry keys. The Start-menu entry starts the
# program with the panel, or without it after /ADFREE; the Apps entry is
# named "Zelmo" and gives the installed size.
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

# The installer's side picture: 164 by 314 pixels, the icon on a light
# ground from top to bottom (each colour channel at least 200 of 255 above
# and below the icon).
side=$dist/build/side.bmp
[ "$(identify -format '%m %wx%h' "$side")" = "BMP3 164x314" ] || fail "the side picture is $(identify "$side")"
for y in 2 311; do
    rgb=$(convert "$side" -format "%[fx:int(255*p{82,$y}.r)] %[fx:int(255*p{82,$y}.g)] %[fx:int(255*p{82,$y}.b)]" info:)
    for c in $rgb; do ((c >= 200)) || fail "the side picture's ground is dark at row $y: $rgb"; done
done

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

. "$(dirname "$0")/installed.sh"
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Zelmo'

round() { # mode: CurrentUser|AllUsers, the folder, the Start menu, the registry root, the entry's arguments
    local mode=$1 folder=$2 menu=$3 root=$4 arguments=$5 before after switches=("/S" "/$1") name
    [ -z "$arguments" ] || switches+=(/ADFREE)
    before=$(snapshot)
    wine "$setup" "${switches[@]}"
    timeout 120 wineserver -w
    for f in zelmo.exe zelmo-help.exe zelmo.hlp LIZENZ.txt QUELLTEXT.txt uninstall.exe; do
        [ -f "$drive/$folder/$f" ] || fail "$mode: $folder/$f not installed"
    done
    check_entry "$mode ${switches[*]}" "$drive/$menu/Zelmo.lnk" "$arguments"
    wine reg query "$root\\$key" /v InstallLocation >/dev/null 2>&1 || fail "$mode: no uninstall entry in $root"
    name=$(reg_value "$root\\$key" DisplayName)
    [ "$name" = Zelmo ] || fail "$mode: the Apps entry is named '$name', not Zelmo"
    check_size "$mode" "$drive/$folder" "$root\\$key"
    log "$mode: installed in C:/$folder, Start-menu entry with '$arguments' (${switches[*]})"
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
    "users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs" HKCU ""
round AllUsers "Program Files/Zelmo" "ProgramData/Microsoft/Windows/Start Menu/Programs" HKLM adfree
log "passed"
