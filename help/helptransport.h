// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The viewer's side of the help transport where it differs between systems:
// the lock around asking and listening, and who is at the other end of a
// connection. Each system defines these in its folder under platform/.
#pragma once

#include <QString>
#include <QtGlobal>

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

// True when the process at the other end of the connection (a local
// socket's descriptor) runs as the same user as this one: only the user's own program may ask us to open files.
bool peerIsSameUser(qintptr socketDescriptor);

} // namespace zelmohelp
