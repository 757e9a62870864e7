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
    -optimize-size -no-libjpeg -no-gif -no-feature-tuiotouch
    -no-feature-pdf -no-feature-textodfwriter -no-feature-textmarkdownreader -no-feature-textmarkdownwriter
    -no-feature-movie -no-feature-undocommand -no-feature-undostack -no-feature-undogroup -no-feature-undoview
    -no-feature-graphicsview -no-feature-mdiarea -no-feature-calendarwidget -no-feature-datetimeedit
    -no-feature-dockwidget -no-feature-fontcombobox -no-feature-wizard -no-feature-colordialog
    -no-feature-fontdialog -no-feature-filedialog -no-feature-columnview -no-feature-splashscreen
    -no-feature-lcdnumber -no-feature-dial -no-feature-keysequenceedit -no-feature-treewidget
    -no-feature-tablewidget -no-feature-toolbox -no-feature-commandlinkbutton
    -no-feature-http -no-feature-networkdiskcache -no-feature-udpsocket -no-feature-dnslookup
    -no-feature-ssl -no-feature-dtls -no-feature-ocsp -no-feature-topleveldomain -no-feature-networklistmanager
)
# The configure options, the toolchain file and the MinGW compiler, runtime
# and linker (by their Debian versions) name the build: a Qt built by an older
# compiler is not linked with a newer one.
compiler=$(dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
    mingw-w64-x86-64-dev binutils-mingw-w64-x86-64)
hash=$( { printf '%s\n' "$source_version" "${options[@]}" "$compiler"; cat "$toolchain"; } | sha256sum | cut -c1-12)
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
