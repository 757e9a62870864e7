#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds a static Qt for 64-bit Windows from Debian's own qtbase source, with
# MinGW-w64 and the build machine's Qt tools, into a per-user cache folder
# named by Qt's version and a hash of the configure options. A folder that
# is already complete is reused; a build that was cut short goes on where it
# stopped. The build tree is deleted once Qt is installed. Prints the folder
# on the last line.
# Usage: scripts/build-qt-win.sh [--print-prefix]
set -euo pipefail
cd "$(dirname "$0")/.."
src_root=$PWD
toolchain=$src_root/cmake/mingw-w64-x86_64.cmake

# The host tools (moc, rcc, uic) must be of the same Qt as the source.
source_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
qt_version=${source_version%%+*}
qt_version=${qt_version#*:}

# Only what Zelmo and its tests link: Widgets, Network (the help's local
# socket), Test, the Windows and offscreen platforms and the Windows styles.
# Every module or feature turned off was checked by linking and running.
options=(
    -static -static-runtime -release -qt-host-path /usr
    -nomake examples -nomake tests -nomake benchmarks
    -no-opengl -no-dbus -no-icu -no-openssl -no-zstd
    -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -qt-doubleconversion
    -no-feature-sql -no-feature-xml -no-feature-concurrent -no-feature-printsupport
    -no-feature-tabletevent -no-feature-direct2d1_1 -no-feature-vulkan -no-feature-androiddeployqt
)
# The configure options and the toolchain file name the build.
hash=$( { printf '%s\n' "$source_version" "${options[@]}"; cat "$toolchain"; } | sha256sum | cut -c1-12)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/zelmo
prefix=$cache/qt-win-$qt_version-$hash

if [ "${1:-}" = --print-prefix ]; then
    echo "$prefix"
    exit 0
fi
# One build at a time: a second caller waits for the first and then finds
# Qt ready.
mkdir -p "$cache"
exec 9>"$cache/qt-win.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
    echo "Qt for Windows is ready: $prefix"
    echo "$prefix"
    exit 0
fi

work=$cache/qt-win-build-$hash
rm -rf "$prefix"
if [ -f "$work/build/.configured" ]; then
    echo "== going on with the Qt build in $work"
else
    rm -rf "$work"
    mkdir -p "$work"

    # Debian's source package, through a private apt configuration: a deb-src
    # entry with the URIs, suites, components and key of the machine's own
    # Debian entries, read at run time. The machine's apt sources stay as they are.
    apt_dir=$work/apt
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
    : > "$apt_dir/sources.list"
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        sed -E 's/^Types:.*\bdeb\b.*$/Types: deb-src/' "$f" > "$apt_dir/parts/$(basename "$f")"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >> "$apt_dir/sources.list"
    done
    apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
        -o APT::Sandbox::User=root -o Debug::NoLocking=1)
    [ "$(id -u)" -eq 0 ] || apt_opts=("${apt_opts[@]/APT::Sandbox::User=root/APT::Sandbox::User=$(id -un)}")
    echo "== fetching qt6-base $source_version (Debian source)"
    apt-get "${apt_opts[@]}" -qq update
    (cd "$work" && apt-get "${apt_opts[@]}" -qq source "qt6-base=$source_version")
    qt_src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
    [ -n "$qt_src" ] || { echo "build-qt-win: the source did not unpack" >&2; exit 1; }

    echo "== configuring Qt $qt_version for Windows (${prefix})"
    mkdir -p "$work/build"
    cd "$work/build"
    "$qt_src/configure" "${options[@]}" -prefix "$prefix" \
        -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake > "$work/configure.log" 2>&1 ||
        { tail -n 60 "$work/configure.log" >&2; exit 1; }
    touch "$work/build/.configured"
fi

echo "== building Qt (this takes a while)"
cd "$work/build"
start=$(date +%s)
cmake --build . --parallel "${ZELMO_QT_JOBS:-$(nproc)}"
cmake --install . > /dev/null
echo "== Qt built in $(( ($(date +%s) - start) / 60 )) min"
# The licence texts travel with every program linked against this Qt.
qt_src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
mkdir -p "$prefix/licenses"
cp "$qt_src"/LICENSES/*.txt "$prefix/licenses/"
cp "$qt_src/debian/copyright" "$prefix/licenses/debian-copyright.txt"
cd /
rm -rf "$work"
echo "$source_version" > "$prefix/.debian-source-version"
touch "$prefix/.complete"
echo "$prefix"
