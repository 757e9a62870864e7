#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Signs one Windows program or MSI in place (SHA-256), for the Windows
# downloads (cmake/windows_dist.cmake) and makensis, which signs the
# uninstaller with it.
# Usage: windows_sign.sh OSSLSIGNCODE CERT.pem KEY.pem FILE
set -eu
osslsigncode=$1 cert=$2 key=$3 file=$4
rm -f "$file.signed"
"$osslsigncode" sign -h sha256 -certs "$cert" -key "$key" \
    -n "Zelmo" -i "https://www.zelmo-bruchrechnen.de/" \
    -in "$file" -out "$file.signed" >/dev/null
mv "$file.signed" "$file"
