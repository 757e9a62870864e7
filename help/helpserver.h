// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Takes the programs' requests on a local socket that only the same user
// can reach, lets the controller decide and the window show the result, and
// keeps count of the programs that asked for help.
#pragma once

#include "help/helpcontroller.h"

#include <QList>
#include <QObject>
#include <QString>

#include <sys/types.h>

class QLocalServer;
class QLocalSocket;
class QTimer;

namespace zelmohelp {

class HelpWindow;

class HelpServer : public QObject {
    Q_OBJECT

public:
    HelpServer(HelpController& controller, HelpWindow& window, QObject* parent = nullptr);

    // Starts listening. False when another viewer already serves the name
    // or the socket cannot be made.
    bool listen(const QString& name);

    // Handles one request as if it had come through the socket from the
    // process `from`; 0 stands for the viewer itself (its command line).
    // An accepted request counts its process as one that uses the help; a
    // quit takes it off the count.
    HelpOutcome handle(const Request& request, pid_t from = 0);

    // For a viewer started by hand: its window is the user's own, so it
    // stays when the programs are done with it.
    void keepForWindow() { kept_ = true; }

signals:
    // The last program that used the help has quit or is gone; the viewer
    // should end.
    void quitRequested();

private:
    struct Client {
        pid_t pid;
        quint64 mark; // tells the process apart from a later one of that id
    };

    void accept();
    void readFrom(QLocalSocket* socket);
    void count(pid_t pid);
    bool forget(pid_t pid);
    // Takes the processes that are gone off the count; true when that left
    // nobody.
    bool dropGone();
    // Ends the viewer when nobody is left to use it.
    bool endIfUnused();

    HelpController& controller_;
    HelpWindow& window_;
    QLocalServer* server_;
    QTimer* sweep_;
    QList<Client> clients_;
    bool kept_ = false;
    bool ending_ = false;
};

} // namespace zelmohelp
