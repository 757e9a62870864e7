// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the help viewer's socket and its lock lie on Linux and other POSIX
// systems (platform/posix/helptransport.cpp).
#pragma once

#include <QDir>
#include <QString>

namespace zelmohelp {

// The folder that holds the viewer's socket and its lock: the user's
// private run-time folder, which nobody else can enter, so that no other
// user can listen under the name, reach the socket or hold the lock. Where
// another user has taken the name of that folder, a folder in the user's own
// cache folder instead. Empty when there is no private folder to be had.
QString privateFolder();

// Where a server of this name listens: a name that is not a path lives in
// the temporary folder, as the viewer's server puts it there.
inline QString socketPath(const QString& server)
{
    return QDir::isAbsolutePath(server) ? server : QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + server;
}

// The lock a viewer holds while it checks whether another one listens under
// the name and, if none does, listens itself.
inline QString listenLockPath(const QString& server)
{
    return socketPath(server) + QStringLiteral(".lock");
}

} // namespace zelmohelp
