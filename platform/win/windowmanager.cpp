// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// On Windows the system draws the frames itself: a window's frame follows
// from its style and is known as soon as the window exists, and a topmost
// window stays above the others without help.
#include "platform/windowmanager.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <cstring>

#include <windows.h>
#include <dwmapi.h>

namespace vcl::wm {

namespace {

bool onWindowsDesktop()
{
    return QGuiApplication::platformName() == QLatin1String("windows");
}

} // namespace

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
    // The frame as drawn: Windows 10 and 11 keep invisible resize borders
    // inside the window's rectangle, and the desktop window manager knows
    // where the visible frame ends. Without composition (Wine) there are no
    // such borders and the rectangle is the frame. Qt assumes the borders
    // whenever the system says it is Windows 10, also where none are drawn.
    const HWND hwnd = reinterpret_cast<HWND>(window->winId());
    RECT visible;
    RECT client;
    POINT origin{0, 0};
    if (FAILED(::DwmGetWindowAttribute(hwnd, DWMWA_EXTENDED_FRAME_BOUNDS, &visible, sizeof visible))
        && !::GetWindowRect(hwnd, &visible))
        return handle->frameMargins();
    if (!::GetClientRect(hwnd, &client) || !::ClientToScreen(hwnd, &origin))
        return handle->frameMargins();
    // Native pixels; the forms work in Qt's scaled ones.
    const qreal ratio = handle->devicePixelRatio();
    const auto scaled = [ratio](LONG px) { return int(std::lround(qreal(px) / ratio)); };
    return QMargins(scaled(origin.x - visible.left), scaled(origin.y - visible.top),
                    scaled(visible.right - (origin.x + client.right)),
                    scaled(visible.bottom - (origin.y + client.bottom)));
}

void activate(QWidget* window)
{
    // Within the program that has the foreground, Windows hands it on.
    window->activateWindow();
}

void reclaimFocus(QWidget* window)
{
    // Windows hands the keys on within the foreground program: as activate.
    activate(window);
}

void watchFrameExtents(std::function<void(WId)>)
{
    // The frame never arrives late on Windows.
}

} // namespace vcl::wm
