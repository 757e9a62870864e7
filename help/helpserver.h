// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Takes the programs' requests on a local socket that only the same user
// can reach, lets the controller decide and the window show the result, and
// keeps count of the programs that asked for help.
#pragma once

#include "help/helpcontroller.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QThread;
class QTimer;

namespace zelmohelp {

class HelpWindow;

class HelpServer : public QObject {
    Q_OBJECT

public:
    HelpServer(HelpController& controller, HelpWindow& window, QObject* parent = nullptr);
    ~HelpServer() override;

    // Starts listening, and keeps listening: where the system takes the
    // socket away (no descriptor left for a connection), it listens again.
    // False when another viewer already serves the name or the socket cannot
    // be made.
    bool listen(const QString& name);

    // Handles one request as if it had come through the socket from the
    // process `from`; 0 stands for the viewer itself (its command line).
    // An accepted request counts its process as one that uses the help; a
    // quit takes it off the count.
    HelpOutcome handle(const Request& request, qint64 from = 0);

    // For a viewer started by hand: its window is the user's own, so it
    // stays when the programs are done with it.
    void keepForWindow() { kept_ = true; }

signals:
    // The last program that used the help has quit or is gone; the viewer
    // should end.
    void quitRequested();

private:
    struct Client {
        qint64 pid;
        quint64 mark; // tells the process apart from a later one of that id
    };
    // A request from the socket, waiting for its turn.
    struct Job {
        Request request;
        qint64 from = 0;
        QPointer<QLocalSocket> socket;
    };
    enum class Listening { Yes, Taken, Failed };

    Listening tryListen(const QString& name);
    void keepListening();
    void accept();
    void readFrom(QLocalSocket* socket);
    // Drops the connections that have sent no whole request yet, oldest
    // first, `count` of them at most; true when it dropped any.
    bool shedIdle(qsizetype count);
    void next();
    void finish(const HelpController& worked, const HelpOutcome& outcome);
    HelpOutcome conclude(const HelpOutcome& outcome, bool byHand, qint64 from);
    static void answer(QLocalSocket* socket, const HelpOutcome& outcome);
    void count(qint64 pid);
    bool forget(qint64 pid);
    // Takes the processes that are gone off the count; true when that left
    // nobody.
    bool dropGone();
    // Ends the viewer when nobody is left to use it.
    bool endIfUnused();

    HelpController& controller_;
    HelpWindow& window_;
    QLocalServer* server_;
    QTimer* sweep_;
    QTimer* watch_;
    QString name_;
    QList<Client> clients_;
    // Connections without a whole request yet, oldest first.
    QList<QPointer<QLocalSocket>> idle_;
    bool short_ = false; // the last connection taken left few descriptors
    // Requests are carried out one after another, each file read and parsed
    // on a thread of its own, so that the window and the socket stay alive.
    QList<Job> queue_;
    Job current_;
    QThread* worker_ = nullptr;
    bool kept_ = false;
    bool ending_ = false;
};

} // namespace zelmohelp
