// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's side of help: finding the help file, the replaceable handler,
// when the viewer is started, and a round trip through the real viewer.
#include "help/helpprotocol.h"
#include "platform/winhelp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <optional>
#include <vector>

#include <sys/file.h>

namespace {

struct Call {
    QWidget* owner;
    std::string file;
    unsigned command;
    quintptr data;
};

bool touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

quintptr text(const QByteArray& command)
{
    return reinterpret_cast<quintptr>(command.constData());
}

// Settings that reach no viewer but record every attempt to start one.
struct RecordingSettings {
    QTemporaryDir dir;
    QStringList started;
    rtl::HelpViewerSettings settings;
    bool startSucceeds = false;

    RecordingSettings()
    {
        touch(dir.filePath(QStringLiteral("zelmo.hlp")));
        const QString viewer = dir.filePath(QStringLiteral("zelmo-help"));
        touch(viewer);
        QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        settings.fileFolders = {dir.path()};
        settings.viewerFolders = {dir.path()};
        settings.serverName = dir.filePath(QStringLiteral("niemand"));
        settings.startTimeoutMs = 300;
        settings.answerTimeoutMs = 300;
        settings.startViewer = [this](const QString& program, const QStringList& arguments) {
            started << program << arguments;
            return startSucceeds;
        };
    }
};

// A viewer of our own making on a local socket: it answers each request
// after its kind, or never.
struct FakeViewer {
    QLocalServer server;
    std::vector<unsigned> commands;
    bool answers = true;
    bool acceptContents = true;

    explicit FakeViewer(const QString& name)
    {
        QObject::connect(&server, &QLocalServer::newConnection, [this] {
            while (QLocalSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                    QByteArray buffer = socket->property("r").toByteArray() + socket->readAll();
                    socket->setProperty("r", buffer);
                    if (!zelmohelp::requestComplete(buffer)) return;
                    const auto request = zelmohelp::decodeRequest(buffer);
                    commands.push_back(request ? request->command : 0);
                    if (!answers) return;
                    const bool ok = request && (request->command != zelmohelp::kContents || acceptContents);
                    socket->write(ok ? zelmohelp::kAnswerOk : zelmohelp::kAnswerFail);
                    socket->disconnectFromServer();
                });
            }
        });
        server.listen(name);
    }
};

// Sends the requests of a topic jump, then a context request, the way the
// windows do.
void jumpAndContext(const rtl::HelpViewerSettings& settings)
{
    {
        const rtl::HelpRequestChain chain;
        if (rtl::postToHelpViewer(settings, "Zelmo.hlp", rtl::HELP_CONTENTS, 0))
            rtl::postToHelpViewer(settings, "Zelmo.hlp", rtl::HELP_COMMAND, text("JumpID(\"\",\"vorb_add\")"));
    }
    rtl::postToHelpViewer(settings, "zelmo.hlp", rtl::HELP_CONTEXT, 4);
}

} // namespace

class TestWinHelp : public QObject {
    Q_OBJECT

private slots:
    void findsFileIgnoringCase_data();
    void findsFileIgnoringCase();
    void firstFolderWinsAndExactNameFirst();
    void neverLooksInTheWorkingFolder();

    void handlerReceivesRequests();
    void emptyHandlerRestoresDefault();

    void quitStartsNoViewer();
    void noViewerWithoutHelpFile();
    void viewerThatDoesNotComeUpFails_data();
    void viewerThatDoesNotComeUpFails();
    void missingViewerIsNotStarted();

    void roundTripThroughRealViewer();
    void requestsNeverWaitForTheViewer_data();
    void requestsNeverWaitForTheViewer();
    void jumpOnlyAfterAcceptedContents_data();
    void jumpOnlyAfterAcceptedContents();
    void twoViewersStartedTogether();
    void staleSocketIsTakenOver();
    void cleanup();

private:
    QTemporaryDir serverDir_; // outlives each test, so cleanup can still reach a viewer
    QString roundTripServer_;
};

void TestWinHelp::findsFileIgnoringCase_data()
{
    QTest::addColumn<QString>("onDisk");
    QTest::addColumn<QString>("asked");
    QTest::newRow("upper on disk") << "ZELMO.HLP" << "zelmo.hlp";
    QTest::newRow("application's name") << "zelmo.hlp" << "Zelmo.hlp";
    QTest::newRow("same case") << "Zelmo.hlp" << "Zelmo.hlp";
}

void TestWinHelp::findsFileIgnoringCase()
{
    QFETCH(QString, onDisk);
    QFETCH(QString, asked);
    QTemporaryDir dir;
    QVERIFY(touch(dir.filePath(onDisk)));
    QCOMPARE(rtl::findHelpFile(asked, {dir.path()}), dir.filePath(onDisk));
    QVERIFY(rtl::findHelpFile(QStringLiteral("zelmo.hlx"), {dir.path()}).isEmpty());
}

void TestWinHelp::firstFolderWinsAndExactNameFirst()
{
    QTemporaryDir first;
    QTemporaryDir second;
    // On a file system that tells case apart, the exact name goes first.
    QVERIFY(touch(first.filePath(QStringLiteral("ZELMO.HLP"))));
    QVERIFY(touch(first.filePath(QStringLiteral("zelmo.hlp"))));
    QVERIFY(touch(second.filePath(QStringLiteral("Zelmo.hlp"))));

    QCOMPARE(rtl::findHelpFile(QStringLiteral("zelmo.hlp"), {first.path(), second.path()}),
             first.filePath(QStringLiteral("zelmo.hlp")));
    QCOMPARE(rtl::findHelpFile(QStringLiteral("zelmo.hlp"), {second.path(), first.path()}),
             second.filePath(QStringLiteral("Zelmo.hlp")));
}

void TestWinHelp::neverLooksInTheWorkingFolder()
{
    QTemporaryDir work;
    QVERIFY(touch(work.filePath(QStringLiteral("nur-hier.hlp"))));
    QDir(work.path()).mkdir(QStringLiteral("unter"));
    QVERIFY(touch(work.filePath(QStringLiteral("unter/zelmo.hlp"))));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    auto restore = qScopeGuard([&before] { QDir::setCurrent(before); });

    QTemporaryDir empty;
    const QStringList relative = {QString(), QStringLiteral("."), QStringLiteral("unter"),
                                  empty.path()};
    QVERIFY(rtl::findHelpFile(QStringLiteral("nur-hier.hlp"), relative).isEmpty());
    QVERIFY(rtl::findHelpFile(QStringLiteral("zelmo.hlp"), relative).isEmpty());
    // A name with a folder part is no help file name.
    QVERIFY(rtl::findHelpFile(QStringLiteral("unter/zelmo.hlp"), {work.path()}).isEmpty());
    QVERIFY(rtl::findHelpFile(QStringLiteral("../nur-hier.hlp"),
                              {work.filePath(QStringLiteral("unter"))}).isEmpty());

    // The default places: the program's folder, then the installed data.
    const rtl::HelpViewerSettings defaults = rtl::defaultHelpViewerSettings();
    QCOMPARE(defaults.fileFolders,
             QStringList({QCoreApplication::applicationDirPath(), QStringLiteral(ZELMO_DATA_DIR)}));
    QVERIFY(rtl::findHelpFile(QStringLiteral("nur-hier.hlp"), defaults.fileFolders).isEmpty());
}

void TestWinHelp::handlerReceivesRequests()
{
    std::vector<Call> calls;
    bool answer = true;
    rtl::setWinHelpHandler([&](QWidget* owner, const std::string& file, unsigned command,
                               quintptr data) {
        calls.push_back({owner, file, command, data});
        return answer;
    });
    auto restore = qScopeGuard([] { rtl::setWinHelpHandler({}); });

    QWidget owner;
    const QByteArray jump("JumpID(\"\",\"vorb_add\")");
    QVERIFY(rtl::WinHelpA(&owner, "Zelmo.hlp", rtl::HELP_CONTENTS, 0));
    answer = false;
    QVERIFY(!rtl::WinHelpA(&owner, "Zelmo.hlp", rtl::HELP_COMMAND, text(jump)));
    QVERIFY(!rtl::WinHelpA(nullptr, "zelmo.hlp", rtl::HELP_CONTEXT, 7));

    QCOMPARE(calls.size(), 3u);
    QCOMPARE(calls[0].owner, &owner);
    QCOMPARE(calls[0].file, std::string("Zelmo.hlp"));
    QCOMPARE(calls[0].command, rtl::HELP_CONTENTS);
    QCOMPARE(calls[0].data, quintptr(0));
    QCOMPARE(calls[1].command, rtl::HELP_COMMAND);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(calls[1].data)), jump);
    QCOMPARE(calls[2].owner, nullptr);
    QCOMPARE(calls[2].file, std::string("zelmo.hlp"));
    QCOMPARE(calls[2].command, rtl::HELP_CONTEXT);
    QCOMPARE(calls[2].data, quintptr(7));
}

void TestWinHelp::emptyHandlerRestoresDefault()
{
    int calls = 0;
    rtl::setWinHelpHandler([&](QWidget*, const std::string&, unsigned, quintptr) {
        ++calls;
        return true;
    });
    rtl::setWinHelpHandler({});
    // The default finds no such file, so it refuses without starting anything.
    QVERIFY(!rtl::WinHelpA(nullptr, "gibt-es-nirgends.hlp", rtl::HELP_CONTENTS, 0));
    QCOMPARE(calls, 0);
}

void TestWinHelp::quitStartsNoViewer()
{
    RecordingSettings s;
    QVERIFY(rtl::sendToHelpViewer(s.settings, "zelmo.hlp", rtl::HELP_QUIT, 0));
    QVERIFY(s.started.isEmpty());
}

void TestWinHelp::noViewerWithoutHelpFile()
{
    RecordingSettings s;
    QVERIFY(!rtl::sendToHelpViewer(s.settings, "andere.hlp", rtl::HELP_CONTENTS, 0));
    QVERIFY(!rtl::sendToHelpViewer(s.settings, "andere.hlp", rtl::HELP_CONTEXT, 1));
    QVERIFY(s.started.isEmpty());
}

void TestWinHelp::viewerThatDoesNotComeUpFails_data()
{
    QTest::addColumn<bool>("startSucceeds");
    QTest::newRow("cannot start") << false;
    QTest::newRow("starts but never listens") << true;
}

void TestWinHelp::viewerThatDoesNotComeUpFails()
{
    QFETCH(bool, startSucceeds);
    RecordingSettings s;
    s.startSucceeds = startSucceeds;
    QVERIFY(!rtl::sendToHelpViewer(s.settings, "ZELMO.HLP", rtl::HELP_CONTENTS, 0));
    QCOMPARE(s.started, QStringList({s.dir.filePath(QStringLiteral("zelmo-help")),
                                     QStringLiteral("--server"), s.settings.serverName}));
}

void TestWinHelp::missingViewerIsNotStarted()
{
    RecordingSettings s;
    QTemporaryDir elsewhere;
    s.settings.viewerFolders = {elsewhere.path()};
    QVERIFY(!rtl::sendToHelpViewer(s.settings, "zelmo.hlp", rtl::HELP_CONTENTS, 0));
    QVERIFY(s.started.isEmpty());
}

void TestWinHelp::roundTripThroughRealViewer()
{
    rtl::HelpViewerSettings settings = rtl::defaultHelpViewerSettings();
    settings.fileFolders = {QStringLiteral(ZELMO_TEST_BIN_DIR)};
    settings.viewerFolders = {QStringLiteral(ZELMO_TEST_BIN_DIR)};
    settings.serverName = serverDir_.filePath(QStringLiteral("hilfe"));
    settings.startTimeoutMs = 20000; // generous for sanitizer builds; the viewer is quicker
    roundTripServer_ = settings.serverName;
    rtl::setWinHelpHandler([settings](QWidget* owner, const std::string& file, unsigned command,
                                      quintptr data) {
        Q_UNUSED(owner);
        return rtl::sendToHelpViewer(settings, file, command, data);
    });
    auto restore = qScopeGuard([] { rtl::setWinHelpHandler({}); });

    const QByteArray jump("JumpID(\"\",\"vorb_add\")");
    const QByteArray unknown("JumpID(\"\",\"gibt_es_nicht\")");
    const QByteArray nonsense("Unsinn()");
    QVERIFY(rtl::WinHelpA(nullptr, "Zelmo.hlp", rtl::HELP_CONTENTS, 0)); // starts the viewer
    QVERIFY(rtl::WinHelpA(nullptr, "Zelmo.hlp", rtl::HELP_COMMAND, text(jump)));
    QVERIFY(rtl::WinHelpA(nullptr, "zelmo.hlp", rtl::HELP_CONTEXT, 3));
    QVERIFY(rtl::WinHelpA(nullptr, "zelmo.hlp", rtl::HELP_COMMAND, text(unknown)));
    QVERIFY(!rtl::WinHelpA(nullptr, "zelmo.hlp", rtl::HELP_COMMAND, text(nonsense)));

    // A second viewer started under the same name hands its request to the
    // running one and ends; it must not take the name over.
    QProcess second;
    second.start(QStringLiteral(ZELMO_TEST_BIN_DIR "/zelmo-help"),
                 {QStringLiteral("--server"), settings.serverName, QStringLiteral("--thema"),
                  QStringLiteral("vorb_mul"), QStringLiteral(ZELMO_TEST_BIN_DIR "/zelmo.hlp")});
    const bool secondEnded = second.waitForFinished(20000);
    if (!secondEnded)
        second.kill();
    QVERIFY(secondEnded);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(rtl::WinHelpA(nullptr, "zelmo.hlp", rtl::HELP_CONTEXT, 1));

    QVERIFY(rtl::WinHelpA(nullptr, "zelmo.hlp", rtl::HELP_QUIT, 0));
    const auto listening = [&settings] {
        QLocalSocket probe;
        probe.connectToServer(settings.serverName);
        return probe.waitForConnected(200);
    };
    QTRY_VERIFY_WITH_TIMEOUT(!listening(), 10000);
    roundTripServer_.clear();
}

void TestWinHelp::requestsNeverWaitForTheViewer_data()
{
    QTest::addColumn<QString>("viewer");
    QTest::newRow("accepts, never answers") << "silent";
    QTest::newRow("stopped") << "stopped";
    QTest::newRow("missing") << "missing";
    QTest::newRow("slow to start") << "slow";
}

// Whatever the viewer does, a request returns at once and the end waits
// half a second at most. The limits below are generous beside those, yet
// far below the three seconds a request may wait for its answer.
void TestWinHelp::requestsNeverWaitForTheViewer()
{
    QFETCH(QString, viewer);
    RecordingSettings s;
    s.settings.startTimeoutMs = 3000;
    s.settings.answerTimeoutMs = 3000;
    std::optional<FakeViewer> fake;
    QProcess stopped;
    auto resume = qScopeGuard([&stopped] {
        if (stopped.state() == QProcess::NotRunning) return;
        ::kill(pid_t(stopped.processId()), SIGCONT);
        stopped.kill();
        stopped.waitForFinished(5000);
    });
    if (viewer == "silent") {
        fake.emplace(s.settings.serverName);
        fake->answers = false;
    } else if (viewer == "stopped") {
        stopped.start(QStringLiteral(ZELMO_TEST_BIN_DIR "/zelmo-help"), {QStringLiteral("--server"), s.settings.serverName});
        QVERIFY(stopped.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(zelmohelp::sendRequest(s.settings.serverName, {QStringLiteral("-"), 99, {}},
                                                        QDeadlineTimer(1000)) != zelmohelp::Delivery::NoViewer,
                                 20000);
        QCOMPARE(::kill(pid_t(stopped.processId()), SIGSTOP), 0);
    } else if (viewer == "missing") {
        s.settings.viewerFolders = {};
    } else {
        s.startSucceeds = true;
    }

    QElapsedTimer clock;
    clock.start();
    jumpAndContext(s.settings);
    jumpAndContext(s.settings);
    QVERIFY2(clock.elapsed() < 100, qPrintable(QString::number(clock.elapsed())));
    // Meanwhile the requests are under way.
    QTest::qWait(200);
    if (fake) QVERIFY(!fake->commands.empty());

    clock.restart();
    QVERIFY(rtl::postToHelpViewer(s.settings, "Zelmo.hlp", rtl::HELP_QUIT, 0));
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
}

void TestWinHelp::jumpOnlyAfterAcceptedContents_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<std::vector<unsigned>>("sent");
    QTest::newRow("contents accepted") << true << std::vector<unsigned>{3, 258, 1, 2};
    QTest::newRow("contents refused") << false << std::vector<unsigned>{3, 1, 2};
}

void TestWinHelp::jumpOnlyAfterAcceptedContents()
{
    QFETCH(bool, accept);
    QFETCH(std::vector<unsigned>, sent);
    RecordingSettings s;
    s.settings.answerTimeoutMs = 10000;
    FakeViewer fake(s.settings.serverName);
    fake.acceptContents = accept;
    jumpAndContext(s.settings);
    QTRY_COMPARE(fake.commands.size(), sent.size() - 1);
    // The end waits for the answer to what is on its way, then sends its own.
    bool quitSent = false;
    QTimer::singleShot(0, [&] { quitSent = rtl::postToHelpViewer(s.settings, "Zelmo.hlp", rtl::HELP_QUIT, 0); });
    QTRY_VERIFY(quitSent);
    QTRY_COMPARE(fake.commands, sent);
}

// Two viewers that start while a third is checking and listening wait for
// it; of the two, exactly one then serves the name and the other ends.
void TestWinHelp::twoViewersStartedTogether()
{
    const QString name = serverDir_.filePath(QStringLiteral("zwei"));
    const auto listening = [&name] {
        QLocalSocket probe;
        probe.connectToServer(name);
        return probe.waitForConnected(200);
    };
    QFile lock(zelmohelp::listenLockPath(name));
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QCOMPARE(::flock(lock.handle(), LOCK_EX), 0);

    QProcess viewers[2];
    auto stop = qScopeGuard([&] {
        zelmohelp::sendRequest(name, {QStringLiteral("-"), zelmohelp::kQuit, {}}, QDeadlineTimer(2000));
        for (QProcess& v : viewers) {
            if (!v.waitForFinished(5000)) v.kill();
            v.waitForFinished(5000);
        }
    });
    for (QProcess& v : viewers) v.start(QStringLiteral(ZELMO_TEST_BIN_DIR "/zelmo-help"), {QStringLiteral("--server"), name});
    for (QProcess& v : viewers) QVERIFY(v.waitForStarted(10000));
    // Both have had time to come up; neither may listen while the lock is held.
    QTest::qWait(1500);
    QVERIFY(!listening());
    QCOMPARE(viewers[0].state(), QProcess::Running);
    QCOMPARE(viewers[1].state(), QProcess::Running);

    QCOMPARE(::flock(lock.handle(), LOCK_UN), 0);
    const auto ended = [&viewers] {
        return int(viewers[0].state() == QProcess::NotRunning) + int(viewers[1].state() == QProcess::NotRunning);
    };
    QTRY_COMPARE_WITH_TIMEOUT(ended(), 1, 10000);
    QTest::qWait(300);
    QCOMPARE(ended(), 1);
    QProcess& gone = viewers[0].state() == QProcess::NotRunning ? viewers[0] : viewers[1];
    QCOMPARE(gone.exitStatus(), QProcess::NormalExit);
    QCOMPARE(gone.exitCode(), 0);
    QVERIFY(listening());
}

// A viewer that was killed leaves its socket behind, and its lock file;
// the next one takes the name over.
void TestWinHelp::staleSocketIsTakenOver()
{
    const QString name = serverDir_.filePath(QStringLiteral("alt"));
    QProcess first;
    first.start(QStringLiteral(ZELMO_TEST_BIN_DIR "/zelmo-help"), {QStringLiteral("--server"), name});
    QVERIFY(first.waitForStarted(10000));
    const auto answers = [&name] {
        return zelmohelp::sendRequest(name, {QStringLiteral("-"), 99, {}}, QDeadlineTimer(1000))
               != zelmohelp::Delivery::NoViewer;
    };
    QTRY_VERIFY_WITH_TIMEOUT(answers(), 20000);
    first.kill();
    QVERIFY(first.waitForFinished(5000));
    QVERIFY(QFile::exists(name));
    QVERIFY(!answers());

    QProcess second;
    auto stop = qScopeGuard([&] {
        zelmohelp::sendRequest(name, {QStringLiteral("-"), zelmohelp::kQuit, {}}, QDeadlineTimer(2000));
        if (!second.waitForFinished(5000)) second.kill();
        second.waitForFinished(5000);
    });
    second.start(QStringLiteral(ZELMO_TEST_BIN_DIR "/zelmo-help"), {QStringLiteral("--server"), name});
    QVERIFY(second.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(answers(), 20000);
    QCOMPARE(second.state(), QProcess::Running);
}

void TestWinHelp::cleanup()
{
    // A failed round trip must not leave a viewer behind.
    if (!roundTripServer_.isEmpty()) {
        zelmohelp::sendRequest(roundTripServer_, {QStringLiteral("-"), zelmohelp::kQuit, {}},
                               QDeadlineTimer(2000));
        roundTripServer_.clear();
    }
}

QTEST_MAIN(TestWinHelp)
#include "test_winhelp.moc"
