# SPDX-FileCopyrightText: 2026 The Zelmo developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the Wine tests that keep a prefix of their own in their folder.

# Copies the build tree's prefix as it was made (by the test win.prefix or
# whichever Wine program ran first) to $WINEPREFIX, once, and again when the
# template was made otherwise since (its mark of readiness says how). The
# command after the template, if any, sets the copy up before it counts as
# ready.
copy_wine_prefix() { # template [setup command...]
    local template=$1
    shift
    [ -f "$template/.zelmo-ready" ] || fail "no Wine prefix in $template (tests/win/wine-run.sh makes it)"
    ! cmp -s "$template/.zelmo-ready" "$WINEPREFIX/.zelmo-ready" || return 0
    rm -rf "$WINEPREFIX" "$WINEPREFIX.part"
    log "copying the Wine prefix"
    # Ready only once whole and set up: a copy cut short is not taken for one.
    cp -a "$template" "$WINEPREFIX.part"
    rm "$WINEPREFIX.part/.zelmo-ready"
    mv "$WINEPREFIX.part" "$WINEPREFIX"
    [ $# -eq 0 ] || "$@"
    cp "$template/.zelmo-ready" "$WINEPREFIX/.zelmo-ready"
}
