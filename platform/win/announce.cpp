// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Windows: Qt's UI Automation does nothing with a notification's updates,
// so the message goes to screen readers as a UI Automation notification,
// raised on the window it belongs to.
#include "platform/accessible_events.h"

#include "platform/win/uia.h"

#include <QLoggingCategory>
#include <QString>
#include <QWidget>

Q_LOGGING_CATEGORY(lcAccessibility, "zelmo.accessibility", QtWarningMsg)

namespace vcl {

void announceToSystem(QWidget* window, const std::string& text)
{
    const uia::RaiseNotificationFn raise = uia::raiseNotification();
    if (!raise) {
        // Before Windows 10 1709, and under Wine 8: no notifications.
        qCDebug(lcAccessibility) << "no UiaRaiseNotificationEvent; not announced:" << text.c_str();
        return;
    }
    IRawElementProviderSimple* provider = uia::windowProvider(window->windowHandle());
    if (!provider) return;
    const std::wstring wide = QString::fromStdString(text).toStdWString();
    BSTR message = ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    // One activity: a new message replaces one not yet spoken.
    BSTR activity = ::SysAllocString(L"zelmo.announcement");
    const HRESULT hr = raise(provider, uia::KindOther, uia::ImportantMostRecent, message, activity);
    if (FAILED(hr))
        qCInfo(lcAccessibility) << "UiaRaiseNotificationEvent failed:" << Qt::hex << static_cast<unsigned long>(hr);
    ::SysFreeString(activity);
    ::SysFreeString(message);
    provider->Release();
}

} // namespace vcl
