// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Windows asks a program to end with messages to its top-level windows: the
// end of the session (WM_QUERYENDSESSION, then WM_ENDSESSION) and a request
// to close (WM_CLOSE, as taskkill without /F sends it); from a console come
// Ctrl+C, Ctrl+Break and the console's closing. A hidden window of our own
// takes the messages whatever Qt's windows are doing (a modal one open, all
// hidden) and with any Qt platform, so each request ends the program as
// "&Ende" does.
#include "platform/system.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <windows.h>

namespace sys {

namespace {

constexpr wchar_t kWindowClass[] = L"ZelmoEndRequests";

HWND endWindow = nullptr;
std::function<void()> endCall;
QPointer<QObject> endApp;
// Set once the run has ended, so that a console's close waits for it.
HANDLE runEnded = nullptr;

void endOnEventLoop()
{
    if (!endApp) return;
    QMetaObject::invokeMethod(endApp.data(), [] { if (endCall) endCall(); }, Qt::QueuedConnection);
}

LRESULT CALLBACK endWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_QUERYENDSESSION:
        // Nothing is kept from a run, so the session may always end.
        return TRUE;
    case WM_ENDSESSION:
        // The session ends after this returns. Ending here, on the thread
        // that runs the windows, closes every modal window and the event loop.
        if (wParam && endCall) endCall();
        return 0;
    case WM_CLOSE:
        if (!endCall) break;
        endCall();
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

BOOL WINAPI consoleHandler(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        endOnEventLoop();
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The system ends the process when this returns: give the run a
        // moment to end as it should.
        endOnEventLoop();
        if (runEnded) ::WaitForSingleObject(runEnded, 4000);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void listenForEndRequests(QObject* app, std::function<void()> end)
{
    endApp = app;
    endCall = std::move(end);
    if (!runEnded) runEnded = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::ResetEvent(runEnded);
    if (!endWindow || !::IsWindow(endWindow)) {
        const HINSTANCE instance = ::GetModuleHandleW(nullptr);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = endWindowProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kWindowClass;
        ::RegisterClassW(&windowClass);
        // Top-level, so that the session's messages reach it; never shown.
        endWindow = ::CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"Zelmo", WS_POPUP, 0, 0, 0, 0, nullptr,
                                      nullptr, instance, nullptr);
    }
    ::SetConsoleCtrlHandler(consoleHandler, TRUE);
}

void stopListeningForEndRequests()
{
    ::SetConsoleCtrlHandler(consoleHandler, FALSE);
    endCall = nullptr;
    if (runEnded) ::SetEvent(runEnded);
}

} // namespace sys
