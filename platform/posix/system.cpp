// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Linux and other POSIX systems: the interface fonts, and waits that can be
// cut short.
#include "platform/system.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace sys {

const char* const kExecutableSuffix = "";

std::vector<std::string> uiFontFamilies()
{
    // Liberation Sans and Arimo keep the metrics of the classic dialog font
    // the layouts were drawn for; DejaVu Sans is on every desktop.
    return {"Liberation Sans", "Arimo", "DejaVu Sans"};
}

Cancel::Cancel() = default;

bool Cancel::open()
{
    // A pipe: raising writes a byte, which keeps the read end readable for
    // every poll until cleared.
    if (handles_[0] >= 0) return true;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    handles_[0] = fds[0];
    handles_[1] = fds[1];
    return true;
}

Cancel::~Cancel()
{
    for (const std::intptr_t fd : handles_)
        if (fd >= 0) ::close(int(fd));
}

void Cancel::raise()
{
    if (handles_[1] < 0) return;
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(int(handles_[1]), &byte, 1);
}

void Cancel::clear()
{
    if (handles_[0] < 0) return;
    char buffer[16];
    while (::read(int(handles_[0]), buffer, sizeof buffer) > 0) {
    }
}

bool Cancel::wait(int ms) const
{
    // poll ignores a negative descriptor and only waits.
    pollfd p{int(handles_[0]), POLLIN, 0};
    for (;;) {
        const int r = ::poll(&p, 1, ms);
        if (r >= 0 || errno != EINTR) return r > 0;
    }
}

std::intptr_t Cancel::handle() const
{
    return handles_[0];
}

} // namespace sys
