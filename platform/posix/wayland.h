// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Whether a Wayland compositor can be reached, for the choice of window
// system at start (platform/x11/display.cpp).
#pragma once

namespace posix {

// True when the compositor handed over a connected socket (WAYLAND_SOCKET),
// or when the socket WAYLAND_DISPLAY names (in XDG_RUNTIME_DIR unless it is
// a path) takes a connection.
bool waylandReachable();

} // namespace posix
