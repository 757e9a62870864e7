// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "help/helpserver.h"

#include "help/helptransport.h"
#include "help/helpwindow.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

namespace zelmohelp {

namespace {
// A client that connects and then says nothing is dropped after this long.
constexpr int kIdleClientMs = 5000;
// How long a viewer waits for another one to finish checking and listening.
constexpr int kLockWaitMs = 5000;
// How often the viewer looks for programs that ended without a word (a
// program killed outright sends nothing).
constexpr int kSweepMs = 2000;
// Descriptors kept free for the work of a request (the file, the lock, the
// process marks) and for the connections Qt takes on before we do.
constexpr qint64 kDescriptorReserve = 24;
constexpr int kMaxPending = 4;
// How often the viewer makes sure that it still listens: Qt's server closes
// itself, without a signal, when the system refuses it a connection.
constexpr int kWatchMs = 500;
}

HelpServer::HelpServer(HelpController& controller, HelpWindow& window, QObject* parent)
    : QObject(parent), controller_(controller), window_(window), server_(new QLocalServer(this)),
      sweep_(new QTimer(this)), watch_(new QTimer(this))
{
    // Only the same user may ask us to open files.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Qt takes on no more than this many connections that we have not taken
    // yet; while we take none, the rest wait with the system.
    server_->setMaxPendingConnections(kMaxPending);
    connect(server_, &QLocalServer::newConnection, this, &HelpServer::accept);
    sweep_->setInterval(kSweepMs);
    connect(sweep_, &QTimer::timeout, this, [this] {
        if (dropGone()) endIfUnused();
    });
    watch_->setInterval(kWatchMs);
    connect(watch_, &QTimer::timeout, this, &HelpServer::keepListening);
}

HelpServer::~HelpServer()
{
    // Its result would come to an object that is gone.
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
}

bool HelpServer::listen(const QString& name)
{
    if (tryListen(name) != Listening::Yes)
        return false;
    name_ = name;
    watch_->start();
    return true;
}

HelpServer::Listening HelpServer::tryListen(const QString& name)
{
    // Asking and then listening is one step for the viewers of a user: two
    // started together would otherwise both find nobody and both listen.
    const ListenLock lock(name, kLockWaitMs);
    if (!lock.held()) {
        qCInfo(lcHelp) << "cannot take the lock to listen under" << name;
        return Listening::Failed;
    }

    // Ask first: with access options set, listen() quietly takes the name
    // over from a viewer that runs, instead of failing.
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500))
            return Listening::Taken;
    }
    if (server_->listen(name))
        return Listening::Yes;
    // Nobody answers under the name, so what is left there is the socket of
    // a viewer that died; clear it away.
    if (server_->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(name);
        if (server_->listen(name)) return Listening::Yes;
    }
    qCInfo(lcHelp) << "cannot listen under" << name << ":" << server_->errorString();
    return Listening::Failed;
}

void HelpServer::keepListening()
{
    if (name_.isEmpty() || server_->isListening() || ending_) return;
    // Qt closed the server and removed its socket (accept() failed, most
    // likely for want of descriptors). Idle connections make room; then the
    // viewer listens again, unless another one has taken the name meanwhile:
    // one viewer per user.
    qCInfo(lcHelp) << "the server stopped listening:" << server_->errorString();
    shedIdle(idle_.size());
    short_ = false;
    switch (tryListen(name_)) {
    case Listening::Yes:
        qCInfo(lcHelp) << "listening again under" << name_;
        break;
    case Listening::Taken:
        qCInfo(lcHelp) << "another viewer serves" << name_ << "now; this one ends";
        watch_->stop();
        ending_ = true;
        emit quitRequested();
        break;
    case Listening::Failed:
        break; // tried again on the next round
    }
}

HelpOutcome HelpServer::handle(const Request& incoming, qint64 from)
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
    return conclude(controller_.handle(request), byHand, from);
}

HelpOutcome HelpServer::conclude(const HelpOutcome& outcome, bool byHand, qint64 from)
{
    // Only a request that opened help counts its sender as one that uses it.
    if (outcome.accepted) {
        count(from);
        // A file opened by hand keeps its window until the user closes it.
        kept_ = kept_ || byHand;
        window_.present(controller_.document(), outcome);
    }
    if (dropGone()) endIfUnused();
    return outcome;
}

void HelpServer::count(qint64 pid)
{
    if (pid <= 0) return;
    const std::optional<quint64> mark = processMark(pid);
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

bool HelpServer::forget(qint64 pid)
{
    return clients_.removeIf([pid](const Client& c) { return c.pid == pid; }) > 0;
}

bool HelpServer::dropGone()
{
    if (clients_.isEmpty()) return false;
    clients_.removeIf([](const Client& c) { return processMark(c.pid) != c.mark; });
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
    idle_.removeIf([](const QPointer<QLocalSocket>& s) { return s.isNull(); });
    while (server_->hasPendingConnections()) {
        // Few descriptors left: the oldest connections that have not said
        // anything make room. Where none is idle, no more are taken until
        // one closes; Qt then stops accepting, and the others wait with the
        // system instead of failing there.
        if (short_) {
            if (!shedIdle(kDescriptorReserve)) return;
            short_ = false;
        }
        QLocalSocket* socket = server_->nextPendingConnection();
        short_ = descriptorsLeftAbove(socket->socketDescriptor()) < kDescriptorReserve;
        // Another user gets no answer at all, not even a refusal.
        const std::optional<Peer> peer = peerOf(socket->socketDescriptor());
        if (!peer || !peer->sameUser) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setProperty("pid", peer->pid);
        socket->setProperty("viewer", peer->sameProgram);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QObject::destroyed, this, [this] {
            // A descriptor came free: take on what waits.
            short_ = false;
            if (server_->hasPendingConnections())
                QMetaObject::invokeMethod(this, &HelpServer::accept, Qt::QueuedConnection);
        });
        QTimer::singleShot(kIdleClientMs, socket, [socket] { socket->abort(); });
        idle_.append(socket);
        readFrom(socket);
    }
}

bool HelpServer::shedIdle(qsizetype count)
{
    qsizetype shed = 0;
    while (shed < count && !idle_.isEmpty()) {
        const QPointer<QLocalSocket> socket = idle_.takeFirst();
        if (!socket) continue;
        // abort() closes the descriptor at once.
        socket->abort();
        socket->deleteLater();
        ++shed;
    }
    if (shed > 0) qCInfo(lcHelp) << "dropped" << shed << "idle connections for want of descriptors";
    return shed > 0;
}

void HelpServer::readFrom(QLocalSocket* socket)
{
    QByteArray buffer = socket->property("request").toByteArray();
    buffer += socket->readAll();
    if (buffer.size() > kMaxRequestSize) {
        idle_.removeOne(socket);
        socket->write(kAnswerFail);
        socket->disconnectFromServer();
        return;
    }
    if (!requestComplete(buffer)) {
        socket->setProperty("request", buffer);
        return;
    }
    socket->setProperty("request", QByteArray());
    idle_.removeOne(socket);

    auto request = decodeRequest(buffer);
    if (!request) {
        socket->write(kAnswerFail);
        socket->disconnectFromServer();
        return;
    }
    // "By hand" is a viewer's word for a file named on its command line.
    // From any other program it would keep the viewer running for good
    // once the programs are done; such a request counts as a program's.
    if (!socket->property("viewer").toBool())
        request->command &= ~kByHand;
    queue_.append({*request, socket->property("pid").toLongLong(), socket});
    next();
}

void HelpServer::next()
{
    while (!worker_ && !queue_.isEmpty()) {
        current_ = queue_.takeFirst();
        Request request = current_.request;
        request.command &= ~kByHand;
        if (request.command == kQuit) {
            // Nothing to read: at once, but in its turn.
            answer(current_.socket, handle(current_.request, current_.from));
            continue;
        }
        // The file is read and parsed on a thread of its own, by a copy of
        // the controller; what it made is taken over when it is done.
        worker_ = QThread::create([this, worked = controller_, request]() mutable {
            const HelpOutcome outcome = worked.handle(request);
            QMetaObject::invokeMethod(
                this, [this, worked, outcome] { finish(worked, outcome); }, Qt::QueuedConnection);
        });
        worker_->start();
    }
}

void HelpServer::finish(const HelpController& worked, const HelpOutcome& outcome)
{
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    if (outcome.accepted)
        controller_ = worked;
    const HelpOutcome done =
        conclude(outcome, (current_.request.command & kByHand) != 0, current_.from);
    answer(current_.socket, done);
    current_ = {};
    next();
}

void HelpServer::answer(QLocalSocket* socket, const HelpOutcome& outcome)
{
    if (!socket) return; // the program gave up waiting
    socket->write(outcome.accepted ? kAnswerOk : kAnswerFail);
    if (outcome.quit) {
        // The answer must be out before the process ends.
        socket->waitForBytesWritten(1000);
    }
    socket->disconnectFromServer();
}

} // namespace zelmohelp
