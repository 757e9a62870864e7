#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the given role needs, where they are missing.
# Usage: scripts/deps.sh run|test|win
set -euo pipefail

role=${1:-test}
packages=(build-essential cmake ninja-build qt6-base-dev libgl-dev fonts-dejavu-core fonts-liberation xdg-utils)
# The start-up asks the X server itself whether it can be reached.
packages+=(libxcb1-dev)
if [ "$role" = win ]; then
    # The Windows build and its tests (scripts/test-win.sh): MinGW-w64 with
    # posix threads, the host's Qt tools, Debian's Qt source (dpkg-dev),
    # Wine with its fonts, NSIS, and for the desktop test Xvfb, xdotool,
    # ImageMagick and tesseract, which reads the screen as the pupil does.
    packages=(build-essential cmake ninja-build ccache qt6-base-dev dpkg-dev python3
        g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine64 wine fonts-wine nsis
        fonts-dejavu-core fonts-liberation xvfb xauth xdotool imagemagick tesseract-ocr tesseract-ocr-eng
        zip unzip file)
    # The MSI (wixl, and msitools to finish and read it; faketime holds the
    # clock at the release date while it is written), signing (osslsigncode;
    # openssl makes the tests' throwaway certificates).
    packages+=(wixl msitools faketime osslsigncode openssl)
fi
if [ "$role" = test ]; then
    # Window managers and compositors the desktop tests run the program under.
    packages+=(openbox xfwm4 mutter weston xwayland qt6-wayland dbus dbus-x11 x11-utils x11-apps imagemagick)
    # The default desktops of the distributions schools install: GNOME Shell,
    # KWin with its Breeze frames (without them it draws none), Cinnamon's
    # muffin and MATE's marco, each with the settings schemas it reads.
    packages+=(gnome-shell kwin-wayland kwin-x11 kwin-style-breeze muffin cinnamon-settings-daemon
        marco mate-settings-daemon-common libglib2.0-bin procps)
    packages+=(libgtest-dev libbenchmark-dev libx11-dev clang libclang-rt-14-dev xvfb xauth ccache python3)
    # The installation and package checks (tests/install).
    packages+=(desktop-file-utils appstream man-db xdotool socat dpkg-dev file)
    # The release check: licences, the package's lint, git for the tarball.
    packages+=(reuse lintian git)
    # The screen-reader test (tests/desktop/test_orca.sh): Orca, the
    # accessibility bus, a private D-Bus session and a window manager.
    packages+=(orca at-spi2-core dbus dbus-x11 openbox python3-pyatspi)
    # One application per program also under Qt's GTK platform theme
    # (tests/desktop/test_one_app.sh).
    packages+=(qt6-gtk-platformtheme)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
