// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// For the desktop test: lists the shown top-level windows of the desktop as
// Windows itself reports them, one line each, top of the stacking order
// first, tab-separated:
//     title  outer-left  outer-top  outer-width  outer-height
//     client-left  client-top  client-width  client-height  enabled  topmost  active
//     program (the file name of the process that owns the window)
//     place in the stacking order (1 is the top)
// With --class NAME: the process ids of the windows of that class, shown or
// hidden, one a line.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const std::wstring& text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

void list(HWND window, int place)
{
    wchar_t title[512] = {};
    ::GetWindowTextW(window, title, 512);
    RECT outer{}, client{};
    ::GetWindowRect(window, &outer);
    ::GetClientRect(window, &client);
    POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    std::wstring program;
    if (const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)) {
        wchar_t path[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        if (::QueryFullProcessImageNameW(process, 0, path, &size)) program = path;
        ::CloseHandle(process);
    }
    if (const auto slash = program.find_last_of(L"\\/"); slash != std::wstring::npos) program.erase(0, slash + 1);
    const bool topmost = (::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    std::printf("%s\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%d\t%d\t%d\t%s\t%d\n", utf8(title).c_str(),
                outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top, origin.x, origin.y,
                client.right, client.bottom, ::IsWindowEnabled(window) ? 1 : 0, topmost ? 1 : 0,
                ::GetForegroundWindow() == window ? 1 : 0, utf8(program).c_str(), place);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--class") {
        HWND found = nullptr;
        while ((found = ::FindWindowExA(nullptr, found, argv[2], nullptr))) {
            DWORD pid = 0;
            ::GetWindowThreadProcessId(found, &pid);
            std::printf("%lu\n", pid);
        }
        return 0;
    }
    // Windows' own stacking order, from the top down.
    int place = 0;
    for (HWND window = ::GetTopWindow(nullptr); window; window = ::GetWindow(window, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(window) || ::GetWindowTextLengthW(window) == 0) continue;
        list(window, ++place);
    }
    return 0;
}
