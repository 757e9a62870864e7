// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The watch over keys held down, for the controls (platform/keys.cpp).
#pragma once

namespace vcl {

// Starts watching the keys for the application object, once per object.
void watchHeldKeys();

// Makes sure that a key's release reaches the watch and Qt also where the
// window system sent it elsewhere. Each system's room defines it.
void mendLostKeyReleases();

// Whether the press being handled repeats a held key, as the watch saw it,
// whatever the window system's flag says.
bool heldKeyRepeating();

} // namespace vcl
