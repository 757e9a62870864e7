// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Who is at the other end of a local socket, and whether a process still
// runs: what the help viewer and the program need to trust each other and
// to notice a program that is gone without a word.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

#include <sys/types.h>

namespace posix {

struct Peer {
    uid_t uid = 0;
    pid_t pid = 0; // 0 where the system does not tell
};

// The user and process at the other end of a connected local socket, as
// they were when the connection (or, for the listening side, the listen)
// was made; nothing when the system cannot tell.
std::optional<Peer> peerOf(int socketFd);

// A mark of the running process with this id that tells it apart from a
// later process given the same id: its start time where the system shows
// it, else 0. Nothing when no such process runs (a zombie counts as gone).
std::optional<quint64> processMark(pid_t pid);

// True when `path` is a folder that only this user can enter: a real
// folder, not a link, owned by the effective user, no rights for others.
bool isPrivateFolder(const QString& path);

} // namespace posix
