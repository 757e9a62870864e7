// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The viewer's side of the help transport where it differs between systems:
// the lock around asking and listening, who is at the other end of a
// connection, whether a program that asked is still running, how many
// descriptors are left and how a requested file is read. Each system
// defines these in its folder under platform/.
#pragma once

#include "help/helpdocument.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace zelmohelp {

// Held while a viewer checks whether another one listens under the name and,
// if none does, listens itself: two viewers started together would otherwise
// both find nobody and both listen. The system lets go of the lock of a
// viewer that dies, so a killed viewer never blocks the next one.
class ListenLock {
public:
    // Waits up to waitMs for another viewer to let go of the lock.
    ListenLock(const QString& server, int waitMs);
    ~ListenLock();
    ListenLock(const ListenLock&) = delete;
    ListenLock& operator=(const ListenLock&) = delete;

    bool held() const { return handle_ != -1; }

private:
    qintptr handle_ = -1;
};

// Who is at the other end of a connection (a local socket's descriptor), as
// the system tells: whether it runs as the same user as this process, and
// its process id (0 where the system does not tell). Nothing when the
// system cannot tell at all.
struct Peer {
    bool sameUser = false;
    qint64 pid = 0;
};
std::optional<Peer> peerOf(qintptr socketDescriptor);

// A mark of the running process with this id that tells it apart from a
// later process given the same id (its start time); nothing when no such
// process runs.
std::optional<quint64> processMark(qint64 pid);

// How many more descriptors this process may open, at most, judged by one it
// has just been given (the system gives the lowest free one); a large number
// where the system sets no such limit.
qint64 descriptorsLeftAbove(qintptr justOpened);

// Reads the file a request names into `bytes`, at most `limit` bytes of it.
// Only a regular file is read: a folder, a device or a pipe is refused
// before anything is read from it, and opening waits for nobody (a pipe
// without a writer, a device that is slow to open). CannotOpen, NotAFile or
// TooLarge when nothing was read; None otherwise.
LoadError readRegularFile(const QString& path, qint64 limit, QByteArray& bytes);

} // namespace zelmohelp
