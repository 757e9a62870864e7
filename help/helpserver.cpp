// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "help/helpserver.h"

#include "help/helpwindow.h"
#include "platform/posix/peer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zelmohelp {

namespace {
// A client that connects and then says nothing is dropped after this long.
constexpr int kIdleClientMs = 5000;
// How long a viewer waits for another one to finish checking and listening.
constexpr int kLockWaitMs = 5000;
// How often the viewer looks for programs that ended without a word (a
// program killed outright sends nothing).
constexpr int kSweepMs = 2000;

// Takes the lock on the file, waiting up to kLockWaitMs for another viewer
// to let go of it. The system lets go of a viewer's lock when it dies, so a
// killed viewer never blocks the next one. -1 when it was not to be had.
int lockListening(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    const QDeadlineTimer deadline(kLockWaitMs);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
            ::close(fd);
            return -1;
        }
        QThread::msleep(10);
    }
    return fd;
}
}

HelpServer::HelpServer(HelpController& controller, HelpWindow& window, QObject* parent)
    : QObject(parent), controller_(controller), window_(window), server_(new QLocalServer(this)),
      sweep_(new QTimer(this))
{
    // Only the same user may ask us to open files.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &HelpServer::accept);
    sweep_->setInterval(kSweepMs);
    connect(sweep_, &QTimer::timeout, this, [this] {
        if (dropGone()) endIfUnused();
    });
}

bool HelpServer::listen(const QString& name)
{
    // Asking and then listening is one step for the viewers of a user: two
    // started together would otherwise both find nobody and both listen.
    const int lock = lockListening(listenLockPath(name));
    if (lock < 0) return false;
    const auto unlock = qScopeGuard([lock] { ::close(lock); });

    // Ask first: with access options set, listen() quietly takes the name
    // over from a viewer that runs, instead of failing.
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500))
            return false;
    }
    if (server_->listen(name))
        return true;
    // Nobody answers under the name, so what is left there is the socket of
    // a viewer that died; clear it away.
    if (server_->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    QLocalServer::removeServer(name);
    return server_->listen(name);
}

HelpOutcome HelpServer::handle(const Request& incoming, pid_t from)
{
    Request request = incoming;
    const bool byHand = (request.command & kByHand) != 0;
    request.command &= ~kByHand;
    if (request.command == kQuit) {
        // A program that never asked for help may say so too; it ends nothing.
        const bool left = forget(from);
        const bool gone = dropGone();
        HelpOutcome outcome;
        outcome.accepted = true;
        outcome.quit = (left || gone) && endIfUnused();
        return outcome;
    }
    // Only a request that opened help counts its sender as one that uses it.
    const HelpOutcome outcome = controller_.handle(request);
    if (outcome.accepted) {
        count(from);
        // A file opened by hand keeps its window until the user closes it.
        kept_ = kept_ || byHand;
        window_.present(controller_.document(), outcome);
    }
    if (dropGone()) endIfUnused();
    return outcome;
}

void HelpServer::count(pid_t pid)
{
    if (pid <= 0) return;
    const std::optional<quint64> mark = posix::processMark(pid);
    if (!mark) return; // gone already
    for (Client& client : clients_) {
        if (client.pid == pid) {
            client.mark = *mark;
            return;
        }
    }
    clients_.append({pid, *mark});
    sweep_->start();
}

bool HelpServer::forget(pid_t pid)
{
    return clients_.removeIf([pid](const Client& c) { return c.pid == pid; }) > 0;
}

bool HelpServer::dropGone()
{
    if (clients_.isEmpty()) return false;
    clients_.removeIf([](const Client& c) { return posix::processMark(c.pid) != c.mark; });
    if (!clients_.isEmpty()) return false;
    sweep_->stop();
    return true;
}

bool HelpServer::endIfUnused()
{
    if (kept_ || !clients_.isEmpty() || ending_) return false;
    ending_ = true;
    emit quitRequested();
    return true;
}

void HelpServer::accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Another user gets no answer at all, not even a refusal.
        const std::optional<posix::Peer> peer = posix::peerOf(int(socket->socketDescriptor()));
        if (!peer || peer->uid != ::geteuid()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setProperty("pid", qint64(peer->pid));
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        QTimer::singleShot(kIdleClientMs, socket, [socket] { socket->abort(); });
        readFrom(socket);
    }
}

void HelpServer::readFrom(QLocalSocket* socket)
{
    QByteArray buffer = socket->property("request").toByteArray();
    buffer += socket->readAll();
    if (buffer.size() > kMaxRequestSize) {
        socket->write(kAnswerFail);
        socket->disconnectFromServer();
        return;
    }
    if (!requestComplete(buffer)) {
        socket->setProperty("request", buffer);
        return;
    }
    socket->setProperty("request", QByteArray());

    bool quit = false;
    bool accepted = false;
    if (const auto request = decodeRequest(buffer)) {
        const HelpOutcome outcome = handle(*request, pid_t(socket->property("pid").toLongLong()));
        accepted = outcome.accepted;
        quit = outcome.quit;
    }
    socket->write(accepted ? kAnswerOk : kAnswerFail);
    if (quit) {
        // The answer must be out before the process ends.
        socket->waitForBytesWritten(1000);
        socket->disconnectFromServer();
        return;
    }
    socket->disconnectFromServer();
}

} // namespace zelmohelp
