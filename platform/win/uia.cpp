// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/win/uia.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QWindow>

// Qt's provider class lives in its Windows platform, which is linked in
// statically; only the function that hands out its cached providers is
// named here. Its first base is a QObject, whose meta-object casts to each
// further base by name.
QT_BEGIN_NAMESPACE
class QWindowsUiaMainProvider {
public:
    static QWindowsUiaMainProvider* providerForAccessible(QAccessibleInterface* accessible);
};
QT_END_NAMESPACE

namespace vcl::uia {

IRawElementProviderSimple* windowProvider(QWindow* window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("windows")) return nullptr;
    QAccessibleInterface* root = window->accessibleRoot();
    if (!root) return nullptr;
    // Counted once for the caller, as for a WM_GETOBJECT.
    auto* provider = QWindowsUiaMainProvider::providerForAccessible(root);
    if (!provider) return nullptr;
    auto* object = reinterpret_cast<QObject*>(provider);
    return static_cast<IRawElementProviderSimple*>(object->qt_metacast("IRawElementProviderSimple"));
}

RaiseNotificationFn& raiseNotification()
{
    static RaiseNotificationFn raise = [] {
        // Loaded from the system's folder only, as Qt loads it.
        HMODULE uia = ::LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return uia ? reinterpret_cast<RaiseNotificationFn>(::GetProcAddress(uia, "UiaRaiseNotificationEvent"))
                   : nullptr;
    }();
    return raise;
}

} // namespace vcl::uia
