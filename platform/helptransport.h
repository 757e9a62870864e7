// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The help transport: how a request (platform/helprequest.h) reaches the
// viewer, and what the viewer needs to listen safely. Each system defines
// these in its platform/*/helptransport.cpp: on Linux a local socket in the
// user's private folder (platform/posix/helpsocket.h), on Windows a named
// pipe named by the user. Neither side loads Qt's network module for them.
#pragma once

#include "platform/helprequest.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace sys {
class Cancel;
}

namespace zelmohelp {

// Why help requests do not get through ("zelmo.help"; silent unless its
// information is switched on, e.g. QT_LOGGING_RULES="zelmo.help.info=true").
Q_DECLARE_LOGGING_CATEGORY(lcHelpTransport)

// ---- the program's side

// The viewer's server name, one per user; empty when there is none to be
// had, and then help stays off.
QString serverName();

// ---- the program's files: the help file and the viewer beside it. Names
// as fileNameFromBytes (platform/helprequest.h) gives them, so that a
// folder whose name is not UTF-8, which Qt's own file functions cannot
// reach, works as any other.

// The folder the running program lies in; empty when the system does not
// tell.
QString programFolder();
// A regular file, or a link to one, and whether this user may run it.
bool isFile(const QString& path);
bool isExecutableFile(const QString& path);
// The names of the files in the folder, hidden ones too, sorted by name.
QStringList filesIn(const QString& folder);
// Starts the program apart from this one, so that it may outlive it: with
// its own folder as working folder and none of our standard channels, so
// that it keeps no pipe of ours open.
bool startDetached(const QString& program, const QStringList& arguments);

enum class Delivery {
    NoViewer,    // nobody listens under the name
    Accepted,    // the viewer answered "ok"
    Refused,     // the viewer answered "fail" (or closed without an answer)
    TimedOut,    // no answer before the deadline, or the wait was cut short
    AnotherUser, // another user listens there: nothing was sent
};

// The outcome in a few words, for the log.
inline const char* describe(Delivery delivery)
{
    switch (delivery) {
    case Delivery::NoViewer:
        return "no viewer listens";
    case Delivery::Accepted:
        return "accepted";
    case Delivery::Refused:
        return "refused by the viewer";
    case Delivery::TimedOut:
        return "no answer in time";
    case Delivery::AnotherUser:
        return "another user's viewer listens there";
    }
    return "?";
}

// Sends one request to a running viewer and waits for its answer until the
// deadline, or until `cancel` (when given) is raised. Blocks the calling
// thread for at most that long.
Delivery sendRequest(const QString& server, const Request& request, QDeadlineTimer deadline,
                     const sys::Cancel* cancel = nullptr);

// ---- the viewer's side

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
// the system tells: whether it runs as the same user as this process, its
// process id (0 where the system does not tell), and whether it runs this
// very program (the viewer's own executable). Nothing when the system
// cannot tell at all.
struct Peer {
    bool sameUser = false;
    qint64 pid = 0;
    bool sameProgram = false;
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

// Why a file was not read.
enum class ReadError {
    None,
    CannotOpen, // missing, or no right to read it
    NotAFile,   // a folder, a device, a pipe
    TooLarge,   // over the limit
};

// Reads the file a request names into `bytes`, at most `limit` bytes of it.
// Only a regular file is read: a folder, a device or a pipe is refused
// before anything is read from it, and opening waits for nobody (a pipe
// without a writer, a device that is slow to open).
ReadError readRegularFile(const QString& path, qint64 limit, QByteArray& bytes);

// The absolute name of a file given on the viewer's command line, which Qt
// gave decoded as `decoded`. Qt decodes the arguments and the working folder
// with loss, so that a name that is not UTF-8 would name no file; where the
// system names files with bytes, the name is taken from the bytes it gave
// (as fileNameFromBytes keeps them, platform/helprequest.h).
QString fileNamedOnCommandLine(const QString& decoded, int argc, char** argv);

} // namespace zelmohelp
