// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Windows: the release of a key can go where Qt never sees it. When the
// press closes the window that has the keyboard (Alt+A in the exercise
// window), the release may come before the next window has it, and is
// lost. Qt then takes the key's next press for a repeat of the key it still
// thinks held, and a repeat presses no button: the pupil's next Alt+A does
// nothing. Windows itself says in each press whether the key was down
// before it; where it was up, Qt is told of a release first. Where Qt holds
// no such key, it lets that release pass unseen.
#include "platform/keys.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>

#include <windows.h>

namespace vcl {

namespace {

bool isModifier(WPARAM key)
{
    switch (key) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
        return true;
    default:
        return false;
    }
}

class LostReleases : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "windows_generic_MSG") return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return false;
        // Qt reports a modifier's release whether or not it saw the press.
        if (isModifier(msg->wParam)) return false;
        constexpr LPARAM wasDown = LPARAM(1) << 30;
        if (msg->lParam & wasDown) return false;
        // The same key and scan code, going up: previous state down, transition up.
        const LPARAM up = (msg->lParam & 0x01ff0000) | 1 | wasDown | (LPARAM(1) << 31);
        ::SendMessageW(msg->hwnd, msg->message == WM_SYSKEYDOWN ? WM_SYSKEYUP : WM_KEYUP, msg->wParam, up);
        return false;
    }
};

} // namespace

void mendLostKeyReleases()
{
    // Once for the process: the filter outlives any one application object.
    static LostReleases filter;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeNativeEventFilter(&filter);
        app->installNativeEventFilter(&filter);
    }
}

} // namespace vcl
