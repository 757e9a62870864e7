#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The MSI as a school's IT deploys it: packs the built programs, then under
# Wine installs it silently for all users (msiexec /i ... /qn), once as it
# is and once with ADFREE=1, checks the files, the Start-menu entry and its
# arguments and the Apps entry, starts the installed program and ends it,
# and uninstalls (msiexec /x ... /qn): afterwards nothing of Zelmo is left.
# Then a later version, installed over this one, replaces it.
#
# Usage: test_msi.sh DIST_ARGS VERSION WORK_DIR WININFO.exe WINE_PREFIX
set -euo pipefail
args=$1
version=$2
work=$3
wininfo=$4
template=$5
harness_name=msi
. "$(dirname "$0")/../harness/lib.sh"
. "$(dirname "$0")/prefix.sh"
deadline=${ZELMO_TEST_DEADLINE:-60}
source=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/installed.sh"

# This version, and the same programs as the next one (the upgrade).
next=${version%.*}.$((${version##*.} + 1))
for v in "$version" "$next"; do
    cmake -DARGS="$args" -DDIST="$work/dist-$v" -DVERSION="$v" -DDOWNLOADS=msi \
        -P "$source/cmake/windows_dist.cmake" >/dev/null
    [ -s "$work/dist-$v/Zelmo-$v.msi" ] || fail "no MSI for $v"
done
msi=$work/dist-$version/Zelmo-$version.msi
later=$work/dist-$next/Zelmo-$next.msi

property() { msiinfo export "$1" Property | tr -d '\r' | sed -n "s/^$2\t//p"; }
code=$(property "$msi" ProductCode)
next_code=$(property "$later" ProductCode)
[[ $code =~ ^\{[0-9A-F-]{36}\}$ ]] || fail "the MSI has no product code: '$code'"
[ "$code" != "$next_code" ] || fail "$version and $next have one product code, $code: the later one would not replace this one"

folder="Program Files/Zelmo"
# Windows puts the entry of an installation for all users into the Start
# menu of all users; Wine 8's msi resolves ProgramMenuFolder to the
# installing user's Start menu whatever ALLUSERS says. Exactly one of the two
# holds it.
menus=("$drive/ProgramData/Microsoft/Windows/Start Menu/Programs"
    "$drive/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs")
entry() { # what
    local found=() m
    for m in "${menus[@]}"; do [ ! -e "$m/Zelmo.lnk" ] || found+=("$m/Zelmo.lnk"); done
    [ ${#found[@]} -eq 1 ] || fail "$1: ${#found[@]} Start-menu entries: ${found[*]}"
    echo "${found[0]}"
}

msiexec() { # what, msiexec's arguments...
    local what=$1 status=0
    shift
    wine msiexec "$@" >/dev/null 2>&1 || status=$?
    timeout 120 wineserver -w
    [ $status -eq 0 ] || fail "$what: msiexec $* ended with $status"
}

installed() { # what, product code, version, the entry's arguments, the MSI
    local what=$1 key="$uninstall_keys\\$2" value
    for f in zelmo.exe zelmo-help.exe zelmo.hlp LIZENZ.txt QUELLTEXT.txt LIESMICH.txt Lizenzen/Qt-LGPL-3.0-only.txt; do
        [ -f "$drive/$folder/$f" ] || fail "$what: $folder/$f not installed"
    done
    check_entry "$what" "$(entry "$what")" "$4"
    value=$(reg_value "$key" DisplayName)
    [ "$value" = Zelmo ] || fail "$what: the Apps entry $key is named '$value', not Zelmo"
    value=$(reg_value "$key" DisplayVersion)
    [ "$value" = "$3.0" ] || fail "$what: the Apps entry gives the version '$value', not $3.0"
    # The size the MSI gives for the Apps entry; Wine 8's msi writes 0 there
    # (it does not compute one), Windows the MSI's.
    check_kib "$what" "$drive/$folder" "$(property "$5" ARPSIZE)"
}

# Windows keeps its installer cache, C:\Windows\Installer, in any case;
# Wine makes the folder at the first MSI: the folder is left out, not what
# it holds.
cached_snapshot() { snapshot | grep -vx './windows/Installer'; }

gone() { # what, snapshot before, product code
    local after
    after=$(cached_snapshot)
    [ "$2" = "$after" ] || fail "$1: not as before: $(diff <(echo "$2") <(echo "$after") | grep "^[<>]" | head -40)"
    ! wine reg query "$uninstall_keys\\$3" >/dev/null 2>&1 || fail "$1: the Apps entry is still there"
}

package=$(winepath -w "$msi")
for round in "|" "ADFREE=1|adfree"; do
    switch=${round%|*} arguments=${round#*|}
    what="msiexec /i /qn $switch"
    before=$(cached_snapshot)
    msiexec "$what" /i "$package" /qn $switch
    installed "$what" "$code" "$version" "$arguments" "$msi"
    log "$what: installed, Start-menu entry with '$arguments'"
    start_and_end "C:\\${folder//\//\\}"
    log "$what: the installed program started and ended"
    msiexec "$what, then /x" /x "$package" /qn
    gone "$what, then /x" "$before" "$code"
    log "$what: uninstalled, nothing left"
done

# The later version takes this one's place: one entry, one program.
before=$(cached_snapshot)
msiexec "$version" /i "$package" /qn
msiexec "$next over $version" /i "$(winepath -w "$later")" /qn
installed "$next over $version" "$next_code" "$next" "" "$later"
! wine reg query "$uninstall_keys\\$code" >/dev/null 2>&1 || fail "$next over $version: the Apps entry of $version is still there"
log "$next replaced $version"
msiexec "$next, /x" /x "$(winepath -w "$later")" /qn
gone "$next, /x" "$before" "$next_code"
log "passed"
