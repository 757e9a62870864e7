// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The shell's "open" request: hands a web address to the user's default
// browser. Tests replace the handler to record what would be opened.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace rtl {

// Show state for a window that the shell starts.
inline constexpr int SW_SHOWNORMAL = 1;

// owner: the window that owns anything the shell shows; operation, parameters
// and directory may be null. Returns whether the request was handed on.
using ShellExecuteHandler = std::function<bool(QWidget* owner, const char* operation,
                                               const std::string& file, const char* parameters,
                                               const char* directory, int showCmd)>;

bool ShellExecuteA(QWidget* owner, const char* operation, const std::string& file,
                   const char* parameters, const char* directory, int showCmd);

// Replaces the handler; an empty one restores the default, which opens an
// http or https address in the desktop's browser for the "open" operation
// and refuses everything else.
void setShellExecuteHandler(ShellExecuteHandler handler);

} // namespace rtl
