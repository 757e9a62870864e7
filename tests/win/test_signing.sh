#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Signing the Windows downloads. Unsigned, two packings of the same programs,
# the second with the clock a day later, give the same bytes. Signed with a
# throwaway certificate (its own certificate authority, made here), each
# program, the installer, the MSI and the uninstaller the installer writes
# verify against that authority and not against another one, and the key
# appears neither in the packing's output nor in what it wrote.
#
# Usage: test_signing.sh DIST_ARGS VERSION WORK_DIR WININFO.exe WINE_PREFIX
set -euo pipefail
args=$1
version=$2
work=$3
wininfo=$4
template=$5
harness_name=signing
. "$(dirname "$0")/../harness/lib.sh"
. "$(dirname "$0")/prefix.sh"
source=$(cd "$(dirname "$0")/../.." && pwd)
name=Zelmo-$version
downloads=("$name-setup.exe" "$name.msi" "$name-portable.zip")

pack() { # folder [command before cmake...]
    local dist=$1
    shift
    rm -rf "$dist"
    "$@" cmake -DARGS="$args" -DDIST="$dist" -P "$source/cmake/windows_dist.cmake" >"$dist.log" 2>&1 ||
        fail "packing into $dist failed: $(tail -20 "$dist.log")"
}

mkdir -p "$work"
pack "$work/unsigned" env -u ZELMO_SIGN_CERT -u ZELMO_SIGN_KEY
# Only the clock is a day later: the files' times stay (NO_FAKE_STAT).
pack "$work/unsigned-later" env -u ZELMO_SIGN_CERT -u ZELMO_SIGN_KEY NO_FAKE_STAT=1 faketime -f +1d
for f in "${downloads[@]}"; do
    [ -s "$work/unsigned/$f" ] || fail "no $f"
    cmp -s "$work/unsigned/$f" "$work/unsigned-later/$f" || fail "$f differs between two packings a day apart"
done
log "unsigned: the same bytes a day later"

# The throwaway authority and the certificate it issues for signing code.
keys=$tmp/keys
mkdir -p "$keys"
ssl() { openssl "$@" >>"$keys/openssl.log" 2>&1 || fail "openssl $1 failed: $(tail -5 "$keys/openssl.log")"; }
authority() { # name
    ssl req -x509 -newkey rsa:2048 -nodes -keyout "$keys/$1.key" -out "$keys/$1.pem" -days 2 -subj "/CN=$1" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
}
authority "Zelmo Test CA"
authority "Other CA"
ssl req -newkey rsa:2048 -nodes -keyout "$keys/signing.key" -out "$keys/signing.csr" -subj "/CN=Zelmo Test Signing"
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >"$keys/ext.cnf"
ssl x509 -req -in "$keys/signing.csr" -CA "$keys/Zelmo Test CA.pem" -CAkey "$keys/Zelmo Test CA.key" \
    -CAcreateserial -out "$keys/signing.pem" -days 2 -extfile "$keys/ext.cnf"

signed=$work/signed
pack "$signed" env ZELMO_SIGN_CERT="$keys/signing.pem" ZELMO_SIGN_KEY="$keys/signing.key"

verify() { # file
    osslsigncode verify -CAfile "$keys/Zelmo Test CA.pem" -in "$1" >"$tmp/verify.log" 2>&1 ||
        fail "$(basename "$1") does not verify: $(grep -iE 'fail|error|mismatch' "$tmp/verify.log" | head -5)"
    grep -q "Message digest algorithm *: SHA256" "$tmp/verify.log" || fail "$(basename "$1") is not signed with SHA-256"
    ! osslsigncode verify -CAfile "$keys/Other CA.pem" -in "$1" >/dev/null 2>&1 ||
        fail "$(basename "$1") verifies against an authority that did not sign it"
}
for f in zelmo.exe zelmo-help.exe; do
    verify "$signed/stage/$name/$f"
    unzip -p "$signed/$name-portable.zip" "$name/$f" >"$tmp/$f"
    verify "$tmp/$f"
    ! osslsigncode verify -CAfile "$keys/Zelmo Test CA.pem" -in "$work/unsigned/stage/$name/$f" >/dev/null 2>&1 ||
        fail "the unsigned $f carries a signature"
done
verify "$signed/$name-setup.exe"
verify "$signed/$name.msi"
log "signed: both programs, in the zip too, the installer and the MSI"

# The key stays where it is: not in the output, not among the files.
body=$(sed -n 2p "$keys/signing.key")
[ -n "$body" ] || fail "no key to look for"
! grep -rqF -- "$body" "$signed" "$signed.log" || fail "the key is copied into the packing or its output"
! grep -qF -- "PRIVATE KEY" "$signed.log" || fail "a private key is in the packing's output"

# The uninstaller exists only once the installer has written it.
. "$(dirname "$0")/installed.sh"
wine "$signed/$name-setup.exe" /S /AllUsers '/D=C:\Zelmo'
timeout 120 wineserver -w
[ -f "$drive/Zelmo/uninstall.exe" ] || fail "the signed installer installed no uninstaller"
verify "$drive/Zelmo/uninstall.exe"
log "signed: the uninstaller"
log "passed"
