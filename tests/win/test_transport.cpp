// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The help transport on Windows: requests through the named pipe to the real
// viewer's server and back, one viewer per name, the lock around asking and
// listening, the peer check, the marks of running programs, and a wait cut
// short at the end of a run.
#include "help/helpcontroller.h"
#include "help/helpprotocol.h"
#include "help/helpserver.h"
#include "help/helptransport.h"
#include "help/helpwindow.h"
#include "platform/system.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QUuid>
#include <QtTest>

#include <atomic>
#include <future>
#include <thread>

#include <windows.h>

using namespace zelmohelp;

namespace {

QString uniqueName()
{
    return QStringLiteral("zelmo-help-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

// Sends on a thread of its own, as the program does, while this thread's
// event loop serves the viewer.
Delivery sendFromThread(const QString& name, const Request& request, int deadlineMs,
                        const sys::Cancel* cancel = nullptr)
{
    auto future = std::async(std::launch::async, [&] {
        return sendRequest(name, request, QDeadlineTimer(deadlineMs), cancel);
    });
    while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return future.get();
}

} // namespace

class TransportTest : public QObject {
    Q_OBJECT

private slots:
    void serverNameIsPerUserAndAPipeName()
    {
        const QString name = serverName();
        QVERIFY(name.startsWith(QStringLiteral("zelmo-help-")));
        QVERIFY(name.size() > QStringLiteral("zelmo-help-").size());
        // A backslash would make it a path below the pipe namespace.
        QVERIFY(!name.contains(QLatin1Char('\\')));
    }

    void requestsReachTheViewerAndItsAnswerComesBack_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<unsigned>("command");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("expected");
        const QString help = QStringLiteral(ZELMO_HELP_FILE);
        QTest::newRow("contents") << help << kContents << QString() << int(Delivery::Accepted);
        QTest::newRow("context 1") << help << kContext << QStringLiteral("1") << int(Delivery::Accepted);
        QTest::newRow("jump") << help << kCommand << QStringLiteral("JumpID(\"\",\"vorb_add\")")
                              << int(Delivery::Accepted);
        QTest::newRow("missing file") << help + QStringLiteral(".fehlt") << kContents << QString()
                                      << int(Delivery::Refused);
        QTest::newRow("unknown command") << help << 99u << QString() << int(Delivery::Refused);
    }

    void requestsReachTheViewerAndItsAnswerComesBack()
    {
        QFETCH(QString, file);
        QFETCH(unsigned, command);
        QFETCH(QString, data);
        QFETCH(int, expected);
        HelpController controller;
        HelpWindow window;
        HelpServer server(controller, window);
        const QString name = uniqueName();
        QVERIFY(server.listen(name));
        QCOMPARE(int(sendFromThread(name, {file, command, data}, 10000)), expected);
    }

    void nobodyListening()
    {
        QCOMPARE(int(sendRequest(uniqueName(), {QStringLiteral("-"), kContents, {}}, QDeadlineTimer(2000))),
                 int(Delivery::NoViewer));
    }

    void oneViewerPerName()
    {
        const QString name = uniqueName();
        HelpController controller;
        HelpWindow window;
        auto first = std::make_unique<HelpServer>(controller, window);
        QVERIFY(first->listen(name));
        HelpServer second(controller, window);
        QVERIFY(!second.listen(name));
        // Once the first is gone the name is free again.
        first.reset();
        QVERIFY(second.listen(name));
        QCOMPARE(int(sendFromThread(name, {QStringLiteral(ZELMO_HELP_FILE), kContents, {}}, 10000)),
                 int(Delivery::Accepted));
    }

    void theLockIsOneViewersAtATime()
    {
        const QString name = uniqueName();
        auto held = std::make_unique<ListenLock>(name, 1000);
        QVERIFY(held->held());
        // Another viewer (here: another thread) waits and then gives up.
        QVERIFY(!std::async(std::launch::async, [&] { return ListenLock(name, 200).held(); }).get());
        held.reset();
        QVERIFY(std::async(std::launch::async, [&] { return ListenLock(name, 200).held(); }).get());
    }

    void aLockLeftByADeadHolderIsTakenOver()
    {
        const QString name = uniqueName();
        // The thread ends without letting go, as a killed viewer would.
        std::thread([&] { new ListenLock(name, 1000); }).join();
        QVERIFY(ListenLock(name, 1000).held());
    }

    void theViewerChecksWhoIsCalling()
    {
        QLocalServer server;
        const QString name = uniqueName();
        QVERIFY(server.listen(name));
        QLocalSocket client;
        client.connectToServer(name);
        QVERIFY(client.waitForConnected(5000));
        QVERIFY(server.waitForNewConnection(5000));
        QLocalSocket* accepted = server.nextPendingConnection();
        QVERIFY(accepted);
        const std::optional<Peer> peer = peerOf(accepted->socketDescriptor());
        QVERIFY(peer);
        QVERIFY(peer->sameUser);
        QCOMPARE(peer->pid, QCoreApplication::applicationPid());
    }

    // The viewer counts the programs that asked by their process and its
    // start, and notices one that is gone.
    // The process is asked while a handle still keeps it known to the
    // system, as one to a program that just ended may: an exit code that
    // reads as "still active" must not count as running.
    void aProgramThatEndedHasNoMark_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::newRow("ended with 0") << 0;
        QTest::newRow("ended with 259") << 259;
    }

    void aProgramThatEndedHasNoMark()
    {
        QFETCH(int, exitCode);
        QVERIFY(processMark(QCoreApplication::applicationPid()));
        QProcess child;
        // Waits for a line before it ends, so that it is held while it runs.
        child.start(QStringLiteral("cmd.exe"),
                    {QStringLiteral("/c"), QStringLiteral("set /p line= & exit %1").arg(exitCode)});
        QVERIFY(child.waitForStarted(20000));
        const qint64 pid = child.processId();
        const HANDLE held = ::OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
        QVERIFY(held);
        const auto release = qScopeGuard([held] { ::CloseHandle(held); });
        QVERIFY(processMark(pid));
        child.write("\r\n");
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitCode(), exitCode);
        QVERIFY(!processMark(pid));
    }

    // A viewer that takes the connection and never answers holds the request
    // until the deadline, or until the end of the run cuts it short.
    void aSilentViewerIsLeftAtTheDeadlineOrWhenCancelled()
    {
        QLocalServer silent;
        const QString name = uniqueName();
        QVERIFY(silent.listen(name));
        QCOMPARE(int(sendFromThread(name, {QStringLiteral("-"), kContents, {}}, 500)), int(Delivery::TimedOut));

        sys::Cancel cancel;
        QVERIFY(cancel.open());
        QTimer::singleShot(200, [&cancel] { cancel.raise(); });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(int(sendFromThread(name, {QStringLiteral("-"), kContents, {}}, 120'000, &cancel)),
                 int(Delivery::TimedOut));
        // Far below the deadline: the cancel, not the clock, ended it.
        QVERIFY2(clock.elapsed() < 60'000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(cancel.wait(0));
        cancel.clear();
        QVERIFY(!cancel.wait(0));
    }
};

QTEST_MAIN(TransportTest)
#include "test_transport.moc"
