// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// On Windows the system draws the frames itself: a window's frame follows
// from its style and is known as soon as the window exists, and a topmost
// window stays above the others without help.
#include "platform/windowmanager.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <cstring>

namespace vcl::wm {

namespace {

bool onWindowsDesktop()
{
    return QGuiApplication::platformName() == QLatin1String("windows");
}

} // namespace

bool onX11()
{
    return false;
}

bool supports(const char* hint)
{
    // Qt's stay-on-top hint makes a topmost window, which Windows keeps up.
    return onWindowsDesktop() && std::strcmp(hint, "_NET_WM_STATE_ABOVE") == 0;
}

std::optional<QMargins> frameExtents(QWidget* window, bool)
{
    if (!onWindowsDesktop() || !window->testAttribute(Qt::WA_WState_Created)) return std::nullopt;
    const QWindow* handle = window->windowHandle();
    if (!handle) return std::nullopt;
    return handle->frameMargins();
}

void activate(QWidget* window)
{
    // Within the program that has the foreground, Windows hands it on.
    window->activateWindow();
}

void reclaimFocus(QWidget* window)
{
    window->activateWindow();
}

void watchFrameExtents(std::function<void(WId)>)
{
    // The frame never arrives late on Windows.
}

} // namespace vcl::wm
