// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the forms need to know from the window manager: which of the
// desktop's window hints it supports, and the frame it puts around a window,
// as the window manager itself reports them. On X11 the window manager tells
// (platform/x11/); on Windows the system, which keeps a topmost window up and
// knows a window's frame as soon as the window exists (platform/win/).
// Elsewhere (Wayland, offscreen) nothing is known and every answer is "no".
#pragma once

#include <QMargins>
#include <QtGui/qwindowdefs.h>

#include <functional>

#include <optional>

class QWidget;

namespace vcl::wm {

// The window manager lists the hint (an atom name such as
// "_NET_WM_STATE_ABOVE") in _NET_SUPPORTED on the root window.
bool supports(const char* hint);

// The frame around the window as _NET_FRAME_EXTENTS gives it. With `ask`,
// a window manager that supports it is asked to estimate the frame of a
// window not yet mapped (_NET_REQUEST_FRAME_EXTENTS), and the answer is
// awaited for a short, bounded time.
std::optional<QMargins> frameExtents(QWidget* window, bool ask);

// Activates the window. Qt asks the window manager to do that wherever the
// root window's list names the request; when the window manager that left
// the list has died, nobody would, and the window takes the focus itself,
// as Qt does on a display without any window manager.
void activate(QWidget* window);

// Gives the keys back to a window that is shown and mapped, after another
// window of the program took them against the program's will (a click on a
// window that takes no input while a modal one is open). A window manager
// refuses an activation whose time stamp is older than the last input it
// saw, and the last event the program has read may be older than that (the
// press of the click, while the window manager already saw its release):
// the request carries the X server's time of now.
void reclaimFocus(QWidget* window);

// Calls `changed` with the window's id whenever the window manager sets the
// frame of one of the program's windows. Once per program, on X11 only.
void watchFrameExtents(std::function<void(WId)> changed);

} // namespace vcl::wm
