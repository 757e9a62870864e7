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

#include <atomic>

#include <windows.h>

namespace sys {

namespace {

constexpr wchar_t kWindowClass[] = L"ZelmoEndRequests";

// Read by the console's handler, which runs on a thread of the system's.
std::atomic<HWND> endWindow{nullptr};
// Set once the run has ended, so that a console's close waits for it.
std::atomic<HANDLE> runEnded{nullptr};
// Only on the thread that runs the windows.
std::function<void()> endCall;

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

// A console's requests (where the program was started from one) come on a
// thread of the system's: they only ask the hidden window to close, as
// taskkill does, and the thread that runs the windows ends the run.
BOOL WINAPI consoleHandler(DWORD event)
{
    const HWND window = endWindow.load();
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        if (window) ::PostMessageW(window, WM_CLOSE, 0, 0);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The system ends the process when this returns: give the run a
        // moment to end as it should.
        if (window) ::PostMessageW(window, WM_CLOSE, 0, 0);
        if (const HANDLE ended = runEnded.load()) ::WaitForSingleObject(ended, 4000);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void listenForEndRequests(QObject*, std::function<void()> end)
{
    endCall = std::move(end);
    if (!runEnded.load()) runEnded = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::ResetEvent(runEnded.load());
    if (!endWindow.load() || !::IsWindow(endWindow.load())) {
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
    if (const HANDLE ended = runEnded.load()) ::SetEvent(ended);
}

} // namespace sys
