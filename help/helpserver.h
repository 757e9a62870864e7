// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Takes the program's requests on a local socket that only the same user
// can reach, lets the controller decide and the window show the result.
#pragma once

#include "help/helpcontroller.h"

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace zelmohelp {

class HelpWindow;

class HelpServer : public QObject {
    Q_OBJECT

public:
    HelpServer(HelpController& controller, HelpWindow& window, QObject* parent = nullptr);

    // Starts listening. False when another viewer already serves the name
    // or the socket cannot be made.
    bool listen(const QString& name);

    // Handles one request as if it had come through the socket.
    HelpOutcome handle(const Request& request);

signals:
    // A quit request was answered; the viewer should end.
    void quitRequested();

private:
    void accept();
    void readFrom(QLocalSocket* socket);

    HelpController& controller_;
    HelpWindow& window_;
    QLocalServer* server_;
};

} // namespace zelmohelp
