// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/system.h"

#include <fstream>
#include <iterator>

namespace sys {

std::vector<std::string> processArguments()
{
    // Linux keeps the real argument vector here, NUL-separated.
    std::vector<std::string> args;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string current;
    for (char c : raw) {
        if (c == '\0') {
            args.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) args.push_back(current);
    return args;
}

} // namespace sys
