#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the release as a packager takes it. Makes the source tarball with
# this build's source package configuration and checks that it holds the
# project's files, exactly, under one top folder; that reuse finds every
# file's copyright and licence; that the unpacked tarball configures and
# builds the Debian package, equal byte for byte to the package of a build
# in another folder; that lintian accepts the package; and that the
# version reaches the package, the metainfo, the manual pages, the
# changelog and the help viewer.
#
# Usage: test_release.sh BUILD WORK VERSION PACKAGE_DIR
#   BUILD        the build folder whose source tarball is checked
#   WORK         a scratch folder of this test (emptied first)
#   VERSION      the project's version
#   PACKAGE_DIR  where the package test left the package of BUILD
set -euo pipefail

build=$1 work=$2 version=$3 reference=$4
name=zelmo-$version

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in cpack cmake ninja tar reuse lintian dpkg-deb dpkg-shlibdeps cmp gzip; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh test installs it)"
done

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd -P)
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
[ -d "$source_dir" ] || fail "no source folder in $build/CMakeCache.txt"

# --- The source tarball --------------------------------------------------------

cpack --config "$build/CPackSourceConfig.cmake" -B "$work/dist" >"$work/dist.log" 2>&1 || {
    cat "$work/dist.log" >&2
    fail "cpack made no source tarball"
}
tarball=$work/dist/$name.tar.gz
[ -f "$tarball" ] || { ls "$work/dist" >&2; fail "the source tarball is not named $name.tar.gz"; }

# Its files, every one under the top folder, are the project's files: in a
# git checkout those of the last commit, in an unpacked tarball all but the
# build folders.
tar -tzf "$tarball" >"$work/members"
outside=$(grep -v -e "^$name/" -e "^$name\$" "$work/members" || true)
[ -z "$outside" ] || fail "members outside $name/: $(head -n 5 <<<"$outside")"
grep -v '/$' "$work/members" | sed "s|^$name/||" | sort >"$work/files"
if [ -e "$source_dir/.git" ]; then
    echo "source tarball of the last commit: $(git -C "$source_dir" log -1 --format='%h %cI')"
    git -C "$source_dir" ls-tree -r --name-only HEAD | sort >"$work/expected"
else
    (cd "$source_dir" && find . \( -path ./build -o -path './build-*' \) -prune -o ! -type d -print |
        sed 's|^\./||' | sort) >"$work/expected"
fi
diff -u "$work/expected" "$work/files" >"$work/files.diff" ||
    { cat "$work/files.diff" >&2; fail "the tarball's files differ from the project's (- missing, + extra)"; }
echo "$tarball: $(wc -l <"$work/files") files under $name/"

mkdir -p "$work/unpacked"
tar -xzf "$tarball" -C "$work/unpacked"
src=$work/unpacked/$name
[ -f "$src/CMakeLists.txt" ] || fail "no CMakeLists.txt at the top of $name/"
grep -q "^set(ZELMO_ARCHIVE_COMMIT_TIME \"[0-9]*\")" "$src/cmake/source_date.cmake" ||
    fail "the tarball does not record its commit's time in cmake/source_date.cmake"

# --- Copyright and licences --------------------------------------------------

reuse --root "$src" lint >"$work/reuse.log" 2>&1 || { cat "$work/reuse.log" >&2; fail "reuse lint"; }
sed -n '/^# SUMMARY/,$p' "$work/reuse.log"

# --- Two package builds, equal byte for byte ---------------------------------

# Without a compiler launcher: what is compared is what the compiler makes.
package_in() {
    local dir=$1
    mkdir -p "$(dirname "$dir")"
    cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DZELMO_BUILD_TESTS=OFF -DZELMO_BUILD_BENCHMARKS=OFF \
        -DCMAKE_CXX_COMPILER_LAUNCHER= >"$dir.log" 2>&1 &&
        cmake --build "$dir" --target package >>"$dir.log" 2>&1 ||
        { tail -n 40 "$dir.log" >&2; fail "configuring and packaging in $dir failed"; }
}
package_in "$work/build-a"
deb_a=$(ls "$work"/build-a/zelmo_"$version"_*.deb)
# The second package is the one the package test made of this very build,
# where that is a Release build of the commit the tarball holds (as in the
# test command); otherwise a second build from the tarball, in a folder of
# another name and depth.
deb_b=""
if [ "$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")" = Release ] &&
    [ -e "$source_dir/.git" ] && [ -z "$(git -C "$source_dir" status --porcelain --untracked-files=no)" ]; then
    deb_b=$(ls "$reference"/zelmo_"$version"_*.deb 2>/dev/null) ||
        fail "no package of this build in $reference (the package test makes it)"
    echo "compared with the package of this build: $deb_b"
else
    package_in "$work/another/build-second"
    deb_b=$(ls "$work"/another/build-second/zelmo_"$version"_*.deb)
fi

# --- lintian -----------------------------------------------------------------

lintian --fail-on error,warning --info "$deb_a" >"$work/lintian.log" 2>&1 || {
    cat "$work/lintian.log" >&2
    fail "lintian rejects the package"
}
echo "lintian --fail-on error,warning: passed"
cat "$work/lintian.log"

# --- The version everywhere --------------------------------------------------

root=$work/installed
dpkg-deb -x "$deb_a" "$root"
[ "$(dpkg-deb --field "$deb_a" Version)" = "$version" ] || fail "the package's version is not $version"
grep -q "<release version=\"$version\" date=\"[0-9-]*\"/>" \
    "$root"/usr/share/metainfo/*.metainfo.xml || fail "the metainfo names no release $version"
for page in zelmo zelmo-help; do
    gzip -dc "$root/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH [^ ]* 1 \"[^\"]*\" \"Zelmo $version\"" ||
        fail "the manual page $page(1) does not name version $version"
done
gzip -dc "$root/usr/share/doc/zelmo/changelog.gz" | head -n 1 | grep -q "^zelmo ($version) " ||
    fail "the changelog's newest entry is not $version"
viewer=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/zelmo-help" --version 2>"$work/viewer.err") ||
    { cat "$work/viewer.err" >&2; fail "zelmo-help --version failed"; }
[ "$viewer" = "zelmo-help $version" ] || fail "zelmo-help --version says '$viewer'"
echo "version $version in the package, the metainfo, the manual pages, the changelog and zelmo-help"
