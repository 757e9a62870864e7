// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/posix/wayland.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace posix {

namespace {

// Tests for a compositor by making a real connection and closing it again, so a socket file that
// nobody listens on counts as unreachable. The env helper turns an unset variable into an empty
// string, which lets the checks treat unset and empty alike.
std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

} // namespace

bool waylandReachable()
{
    // A compositor that started us may hand over a connected socket.
    if (!env("WAYLAND_SOCKET").empty()) return true;
    const std::string name = env("WAYLAND_DISPLAY");
    if (name.empty()) return false;
    std::string path = name;
    if (name[0] != '/') {
        const std::string runtime = env("XDG_RUNTIME_DIR");
        if (runtime.empty()) return false;
        path = runtime + "/" + name;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // A path that fills the whole array is refused too, since the copy also takes the terminating
    // zero.
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

} // namespace posix
