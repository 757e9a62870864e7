#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package with CPack and checks what it declares and holds:
# the libraries' packages found by dpkg-shlibdeps, the fonts the windows use,
# and the installation under /usr.
#
# Usage: test_package.sh BUILD WORK APP_ID
set -euo pipefail

build=$1 work=$2 app=$3

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in cpack dpkg-deb dpkg-shlibdeps file; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh test installs it)"
done

rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    fail "cpack failed"
}
debs=("$work"/zelmo_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no zelmo_*.deb"
deb=${debs[0]}

depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
# dpkg-shlibdeps names the packages of the libraries linked, with versions.
names=$(tr ',' '\n' <<<"$depends" | sed 's/(.*//; s/[[:space:]]//g')
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 fonts-liberation; do
    grep -qxF "$package" <<<"$names" || fail "Depends lacks $package"
done

contents=$(dpkg-deb --contents "$deb" | awk '{ print $NF }')
for file in \
    ./usr/bin/zelmo \
    ./usr/bin/zelmo-help \
    ./usr/share/zelmo/zelmo.hlp \
    "./usr/share/applications/$app.desktop" \
    "./usr/share/metainfo/$app.metainfo.xml" \
    "./usr/share/icons/hicolor/scalable/apps/$app.svg" \
    "./usr/share/icons/hicolor/48x48/apps/$app.png" \
    ./usr/share/man/man1/zelmo.1.gz; do
    grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done
echo "package $deb passed"
