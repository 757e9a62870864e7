// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "help/helpserver.h"

#include "help/helptransport.h"
#include "help/helpwindow.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace zelmohelp {

namespace {
// A client that connects and then says nothing is dropped after this long.
constexpr int kIdleClientMs = 5000;
// How long a viewer waits for another one to finish checking and listening.
constexpr int kLockWaitMs = 5000;
}

HelpServer::HelpServer(HelpController& controller, HelpWindow& window, QObject* parent)
    : QObject(parent), controller_(controller), window_(window), server_(new QLocalServer(this))
{
    // Only the same user may ask us to open files.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &HelpServer::accept);
}

bool HelpServer::listen(const QString& name)
{
    // Asking and then listening is one step for the viewers of a user: two
    // started together would otherwise both find nobody and both listen.
    const ListenLock lock(name, kLockWaitMs);
    if (!lock.held()) return false;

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

HelpOutcome HelpServer::handle(const Request& request)
{
    const HelpOutcome outcome = controller_.handle(request);
    if (outcome.accepted && !outcome.quit)
        window_.present(controller_.document(), outcome);
    return outcome;
}

void HelpServer::accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Only the user's own program may ask us to open files.
        if (!peerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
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
        const HelpOutcome outcome = handle(*request);
        accepted = outcome.accepted;
        quit = outcome.quit;
    }
    socket->write(accepted ? kAnswerOk : kAnswerFail);
    if (quit) {
        // The answer must be out before the process ends.
        socket->waitForBytesWritten(1000);
        socket->disconnectFromServer();
        emit quitRequested();
        return;
    }
    socket->disconnectFromServer();
}

} // namespace zelmohelp
