// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// UI Automation, the road by which Windows' screen readers read the windows:
// the providers Qt's Windows platform answers WM_GETOBJECT with, and the
// system's notifications.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <uiautomationcore.h>

class QWindow;

namespace vcl::uia {

// The provider that Qt's Windows platform gives UI Automation for the
// window's accessible root, as a screen reader gets it through WM_GETOBJECT;
// the caller releases it. Null off Windows' own platform (offscreen).
IRawElementProviderSimple* windowProvider(QWindow* window);

// UiaRaiseNotificationEvent: a message a screen reader speaks at once,
// raised on an element. Windows has it from Windows 10 1709 on, Wine 8 not.
enum NotificationKind { KindOther = 4 };
enum NotificationProcessing { ImportantMostRecent = 1 };
using RaiseNotificationFn = HRESULT(WINAPI*)(IRawElementProviderSimple* provider, int kind, int processing,
                                             BSTR displayString, BSTR activityId);

// The system's function, looked up once in uiautomationcore.dll, or null
// where the system lacks it. The program raises its notifications through
// this pointer, which a test may point at a recorder of its own.
RaiseNotificationFn& raiseNotification();

} // namespace vcl::uia
