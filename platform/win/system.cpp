// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Windows: the interface fonts, and waits that can be cut short.
#include "platform/system.h"

#include <windows.h>

namespace sys {

const char* const kExecutableSuffix = ".exe";

std::vector<std::string> uiFontFamilies()
{
    // Windows' own outline version of the classic dialog font, then Arial,
    // whose metrics Liberation Sans keeps; the last two where Wine runs.
    return {"Microsoft Sans Serif", "Arial", "Liberation Sans", "DejaVu Sans"};
}

Cancel::Cancel() = default;

bool Cancel::open()
{
    // Manual reset: once raised, every wait sees it until cleared.
    if (handles_[0] != -1) return true;
    const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!event) return false;
    handles_[0] = reinterpret_cast<std::intptr_t>(event);
    return true;
}

Cancel::~Cancel()
{
    if (handles_[0] != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handles_[0]));
}

void Cancel::raise()
{
    if (handles_[0] != -1) ::SetEvent(reinterpret_cast<HANDLE>(handles_[0]));
}

void Cancel::clear()
{
    if (handles_[0] != -1) ::ResetEvent(reinterpret_cast<HANDLE>(handles_[0]));
}

bool Cancel::wait(int ms) const
{
    if (handles_[0] == -1) {
        ::Sleep(DWORD(ms));
        return false;
    }
    return ::WaitForSingleObject(reinterpret_cast<HANDLE>(handles_[0]), DWORD(ms)) == WAIT_OBJECT_0;
}

std::intptr_t Cancel::handle() const
{
    return handles_[0];
}

} // namespace sys
