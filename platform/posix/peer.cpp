// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/posix/peer.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace posix {

std::optional<Peer> peerOf(int socketFd)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof credentials)
        return std::nullopt;
    return Peer{credentials.uid, credentials.pid};
}

namespace {

// /proc/<pid>/stat, or nothing. Read with plain calls: this runs on every
// help request and on a timer.
std::optional<QByteArray> readStat(pid_t pid)
{
    const QByteArray path = "/proc/" + QByteArray::number(pid) + "/stat";
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char buffer[1024];
    ssize_t n;
    do {
        n = ::read(fd, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0) return std::nullopt;
    return QByteArray(buffer, n);
}

bool haveProc()
{
    static const bool have = readStat(::getpid()).has_value();
    return have;
}

} // namespace

std::optional<quint64> processMark(pid_t pid)
{
    if (pid <= 0) return std::nullopt;
    if (!haveProc()) {
        // Without /proc: running or not, and no guard against a reused id.
        if (::kill(pid, 0) == 0 || errno == EPERM) return 0;
        return std::nullopt;
    }
    const std::optional<QByteArray> stat = readStat(pid);
    if (!stat) return std::nullopt;
    // "pid (name) state ppid ...": the name may hold blanks and brackets, so
    // the fields are counted from the last ')'. The start time is field 22.
    const qsizetype close = stat->lastIndexOf(')');
    if (close < 0) return std::nullopt;
    const QList<QByteArray> fields = stat->mid(close + 2).split(' ');
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X") return std::nullopt;
    bool ok = false;
    const quint64 start = fields[19].toULongLong(&ok);
    return ok ? start : 0;
}

bool isPrivateFolder(const QString& path)
{
    struct stat info{};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace posix
