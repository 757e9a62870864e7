// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's side of help: finding the help file, the replaceable handler,
// when the viewer is started, and a round trip through the real viewer.
#include "help/helpprotocol.h"
#include "platform/posix/helpsocket.h"
#include "platform/posix/peer.h"
#include "platform/winhelp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A viewer of our own making on a local socket, on a thread of its own as a
// real viewer is a process of its own: it answers each request after its
// kind, or never, also while the test's thread waits in the program's end.
// Plain sockets and a standard thread, so that ThreadSanitizer sees every
// hand-over between it and the test.
class FakeViewer {
public:
    explicit FakeViewer(const QString& name, bool answers = true, bool acceptContents = true)
        : answers_(answers), acceptContents_(acceptContents)
    {
        const QByteArray path = QFile::encodeName(zelmohelp::socketPath(name));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (::pipe2(stop_, O_CLOEXEC) != 0 || std::size_t(path.size()) >= sizeof address.sun_path) return;
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(listener_, 16) != 0)
            return;
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeViewer()
    {
        if (stop_[1] >= 0) (void)!::write(stop_[1], "x", 1);
        if (thread_.joinable()) thread_.join();
        for (const int fd : {listener_, stop_[0], stop_[1]})
            if (fd >= 0) ::close(fd);
    }
    std::vector<unsigned> commands() const
    {
        const std::lock_guard lock(mutex_);
        return commands_;
    }

private:
    void serve()
    {
        std::vector<int> silent; // connections kept open, unanswered
        for (;;) {
            pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
            if (fds[1].revents) break;
            if (!(fds[0].revents & POLLIN)) continue;
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            QByteArray buffer;
            char chunk[512];
            while (!zelmohelp::requestComplete(buffer)) {
                const ssize_t n = ::read(client, chunk, sizeof chunk);
                if (n <= 0) break;
                buffer.append(chunk, n);
            }
            const auto request = zelmohelp::decodeRequest(buffer);
            {
                const std::lock_guard lock(mutex_);
                commands_.push_back(request ? request->command : 0);
            }
            if (!answers_) {
                silent.push_back(client);
                continue;
            }
            const bool ok = request && (request->command != zelmohelp::kContents || acceptContents_);
            const char* answer = ok ? zelmohelp::kAnswerOk : zelmohelp::kAnswerFail;
            (void)!::write(client, answer, std::strlen(answer));
            ::close(client);
        }
        for (const int fd : silent) ::close(fd);
    }

    const bool answers_;
    const bool acceptContents_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    mutable std::mutex mutex_;
    std::vector<unsigned> commands_;
    std::thread thread_;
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

// Ends a process of this test by its id and waits for it.
void stopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning) return;
    process.kill();
    process.waitForFinished(10000);
}

bool answers(const QString& name)
{
    return zelmohelp::sendRequest(name, {QStringLiteral("-"), 99, {}}, QDeadlineTimer(1000))
           != zelmohelp::Delivery::NoViewer;
}

bool waitUntilListening(const QString& name)
{
    QDeadlineTimer deadline(20000);
    while (!answers(name)) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(50);
    }
    return true;
}

// The viewer still takes requests and keeps running afterwards. A viewer
// that meant to end ends right after its answer; a second has passed
// without that when this says yes.
bool stillServes(QProcess& viewer, const QString& name)
{
    if (!answers(name)) return false;
    return !viewer.waitForFinished(1000) && viewer.state() == QProcess::Running;
}

// What the viewer answers to one request ("ok\n" or "fail\n"; empty when
// no answer came before the deadline, "-" when nobody listens), and which
// process answered. Plain sockets, so that it may be asked from any thread.
struct Answer {
    QByteArray text;
    qint64 pid = 0;
};
Answer answerTo(const QString& name, const zelmohelp::Request& request, int ms)
{
    const QByteArray path = QFile::encodeName(zelmohelp::socketPath(name));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(path.size()) >= sizeof address.sun_path) return {};
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    const auto closeIt = qScopeGuard([fd] { ::close(fd); });
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return {"-"};
    Answer answer;
    if (const auto peer = posix::peerOf(fd)) answer.pid = peer->pid;
    const QByteArray bytes = zelmohelp::encodeRequest(request);
    if (::write(fd, bytes.constData(), std::size_t(bytes.size())) != bytes.size()) return answer;
    const QDeadlineTimer deadline(ms);
    while (!answer.text.endsWith('\n')) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        char chunk[64];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) break;
        answer.text.append(chunk, n);
    }
    return answer;
}

// Another user, for the tests that need one: nobody. Only root may act as
// another user.
struct Nobody {
    uid_t uid = 0;
    gid_t gid = 0;
    bool available = false;

    Nobody()
    {
        const passwd* user = ::getpwnam("nobody");
        const group* group = ::getgrnam("nogroup");
        if (!user || !group || ::geteuid() != 0) return;
        uid = user->pw_uid;
        gid = group->gr_gid;
        available = true;
    }

    static void start(QProcess& process, const QString& program, const QStringList& arguments)
    {
        process.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=nobody"),
                                                             QStringLiteral("--regid=nogroup"),
                                                             QStringLiteral("--clear-groups"),
                                                             QStringLiteral("--"), program}
                                                     + arguments);
    }

    // Makes a folder that belongs to nobody.
    bool makeFolder(const QString& path, QFile::Permissions permissions) const
    {
        return QDir().mkpath(path) && ::chown(QFile::encodeName(path).constData(), uid, gid) == 0
               && QFile::setPermissions(path, permissions);
    }
};

// Sets environment variables for one test and puts them back afterwards.
class Environment {
public:
    ~Environment()
    {
        for (const auto& [name, value] : saved_) {
            if (value) qputenv(name.constData(), *value);
            else qunsetenv(name.constData());
        }
    }
    void set(const char* name, const std::optional<QString>& value)
    {
        saved_.emplace_back(QByteArray(name), qEnvironmentVariableIsSet(name)
                                                  ? std::optional<QByteArray>(qgetenv(name))
                                                  : std::nullopt);
        if (value) qputenv(name, QFile::encodeName(*value));
        else qunsetenv(name);
    }

private:
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

// True while another process holds the lock on the file.
bool lockedByAnother(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// True while the process has the file open.
bool holdsOpen(pid_t pid, const QString& path)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget() == path) return true;
    return false;
}

constexpr QFile::Permissions kOpenToAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                          | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kReadable = kOwnerOnly | QFile::ReadGroup | QFile::ExeGroup
                                         | QFile::ReadOther | QFile::ExeOther;

} // namespace

class TestWinHelp : public QObject {
    Q_OBJECT

private slots:
    // First: it needs the help thread not made yet.
    void requestWithoutHelpThreadIsNotOnItsWay();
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
    void quitOnlyFromWhoAsked();
    void viewerStartedByHandStays_data();
    void viewerStartedByHandStays();
    void requestsNeverWaitForTheViewer_data();
    void requestsNeverWaitForTheViewer();
    void jumpOnlyAfterAcceptedContents_data();
    void jumpOnlyAfterAcceptedContents();
    void processMarks();
    void runtimeFolderTooDeepForTheSocket();
    void failuresSayTheirCause_data();
    void failuresSayTheirCause();
    void anotherUserIsShutOut_data();
    void anotherUserIsShutOut();
    void anotherUsersPeerIsRefused();
    void twoViewersStartedTogether();
    void staleSocketIsTakenOver();
    void hostileRequests_data();
    void hostileRequests();
    void craftedFiles_data();
    void craftedFiles();
    void keepsListeningWithoutDescriptors();
    void busyViewerStillGetsTheRequest();
    void cleanup();

private:
    QProcess& startViewer(const QStringList& arguments);
    rtl::HelpViewerSettings realViewerSettings(const QString& server);

    QTemporaryDir serverDir_;
    std::vector<std::unique_ptr<QProcess>> viewers_; // stopped after each test
};

// Where the help thread cannot be made (here: no descriptor left for its
// pipe), a request is not on its way, and WinHelpA must not say it is.
void TestWinHelp::requestWithoutHelpThreadIsNotOnItsWay()
{
    RecordingSettings s;
    rlimit before{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &before), 0);
    std::vector<int> filler;
    auto restore = qScopeGuard([&] {
        for (int fd : filler) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &before);
    });
    // Every descriptor below a limit just above those now open is taken.
    int highest = 0;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
        highest = std::max(highest, fd.fileName().toInt());
    rlimit tight = before;
    tight.rlim_cur = rlim_t(highest + 8);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) filler.push_back(fd);
    QCOMPARE(errno, EMFILE);

    QVERIFY(!rtl::postToHelpViewer(s.settings, "zelmo.hlp", rtl::HELP_CONTENTS, 0));
    {
        const rtl::HelpRequestChain chain;
        QVERIFY(!rtl::postToHelpViewer(s.settings, "zelmo.hlp", rtl::HELP_CONTENTS, 0));
    }
    restore.dismiss();
    for (int fd : filler) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &before);
    // With descriptors to spare again, the thread is made and carries it;
    // the end waits for it.
    QVERIFY(rtl::postToHelpViewer(s.settings, "zelmo.hlp", rtl::HELP_CONTENTS, 0));
    QVERIFY(rtl::postToHelpViewer(s.settings, "zelmo.hlp", rtl::HELP_QUIT, 0));
    QCOMPARE(s.started.size(), 3);
}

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
    rtl::HelpViewerSettings settings = realViewerSettings(serverDir_.filePath(QStringLiteral("hilfe")));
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
    QCOMPARE(viewers_.size(), 1u);
    QVERIFY(rtl::WinHelpA(nullptr, "Zelmo.hlp", rtl::HELP_COMMAND, text(jump)));
    QVERIFY(rtl::WinHelpA(nullptr, "zelmo.hlp", rtl::HELP_CONTEXT, 3));
    QVERIFY(rtl::WinHelpA(nullptr, "zelmo.hlp", rtl::HELP_COMMAND, text(unknown)));
    QVERIFY(!rtl::WinHelpA(nullptr, "zelmo.hlp", rtl::HELP_COMMAND, text(nonsense)));
    QCOMPARE(viewers_.size(), 1u); // the later requests went to the one that runs

    // This process asked for help, so its quit ends the viewer.
    QVERIFY(rtl::WinHelpA(nullptr, "zelmo.hlp", rtl::HELP_QUIT, 0));
    QProcess& viewer = *viewers_.front();
    QVERIFY(viewer.waitForFinished(10000));
    QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(viewer.exitCode(), 0);
}

// A quit from a process that never asked for help ends nothing; the quit of
// the one that asked does.
void TestWinHelp::quitOnlyFromWhoAsked()
{
    const QString name = serverDir_.filePath(QStringLiteral("frage"));
    QProcess& viewer = startViewer({QStringLiteral("--server"), name});
    QVERIFY(waitUntilListening(name));
    const zelmohelp::Request quit{QStringLiteral("-"), zelmohelp::kQuit, {}};
    const zelmohelp::Request contents{QStringLiteral(ZELMO_TEST_BIN_DIR "/zelmo.hlp"), zelmohelp::kContents, {}};

    QCOMPARE(zelmohelp::sendRequest(name, quit, QDeadlineTimer(5000)), zelmohelp::Delivery::Accepted);
    QVERIFY(stillServes(viewer, name));

    QCOMPARE(zelmohelp::sendRequest(name, contents, QDeadlineTimer(5000)), zelmohelp::Delivery::Accepted);
    QCOMPARE(zelmohelp::sendRequest(name, quit, QDeadlineTimer(5000)), zelmohelp::Delivery::Accepted);
    QVERIFY(viewer.waitForFinished(10000));
    QCOMPARE(viewer.exitCode(), 0);
}

void TestWinHelp::viewerStartedByHandStays_data()
{
    QTest::addColumn<bool>("handedOn");
    QTest::addColumn<bool>("claimed");
    QTest::newRow("started by hand") << false << false;
    QTest::newRow("handed on to the running one") << true << false;
    QTest::newRow("a program claims it was by hand") << false << true;
}

// A window the user opened by hand is the user's: the programs' quit leaves
// it, also where the viewer started by hand handed its file to the viewer of
// a program and ended. Only a viewer says "by hand": the same word from a
// program is that program's request, and its quit ends the viewer.
void TestWinHelp::viewerStartedByHandStays()
{
    QFETCH(bool, handedOn);
    QFETCH(bool, claimed);
    const QString name = serverDir_.filePath(QStringLiteral("hand"));
    const QString file = QStringLiteral(ZELMO_TEST_BIN_DIR "/zelmo.hlp");
    const QStringList byHand = {QStringLiteral("--server"), name, QStringLiteral("--thema"),
                                QStringLiteral("vorb_mul"), file};
    QProcess& viewer =
        startViewer(handedOn || claimed ? QStringList{QStringLiteral("--server"), name} : byHand);
    QVERIFY(waitUntilListening(name));
    const zelmohelp::Request contents{
        file, zelmohelp::kContents | (claimed ? zelmohelp::kByHand : 0u), {}};
    QCOMPARE(zelmohelp::sendRequest(name, contents, QDeadlineTimer(5000)), zelmohelp::Delivery::Accepted);
    if (handedOn) {
        QProcess second;
        second.start(QStringLiteral(ZELMO_TEST_BIN_DIR "/zelmo-help"), byHand);
        const bool ended = second.waitForFinished(20000);
        if (!ended) {
            second.kill();
            second.waitForFinished(5000);
        }
        QVERIFY(ended);
        QCOMPARE(second.exitCode(), 0);
    }

    const zelmohelp::Request quit{file, zelmohelp::kQuit, {}};
    QCOMPARE(zelmohelp::sendRequest(name, quit, QDeadlineTimer(5000)), zelmohelp::Delivery::Accepted);
    if (claimed) {
        QVERIFY(viewer.waitForFinished(10000));
        QCOMPARE(viewer.exitCode(), 0);
        return;
    }
    QVERIFY(stillServes(viewer, name));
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
        fake.emplace(s.settings.serverName, false);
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
    if (fake) QTRY_VERIFY(!fake->commands().empty());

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
    FakeViewer fake(s.settings.serverName, true, accept);
    jumpAndContext(s.settings);
    QTRY_COMPARE(fake.commands().size(), sent.size() - 1);
    // The end waits for the answer to what is on its way, then sends its own.
    bool quitSent = false;
    QTimer::singleShot(0, [&] { quitSent = rtl::postToHelpViewer(s.settings, "Zelmo.hlp", rtl::HELP_QUIT, 0); });
    QTRY_VERIFY(quitSent);
    QTRY_COMPARE(fake.commands(), sent);
}

// How the viewer tells that a program it serves is gone: a running process
// keeps its mark, an ended one has none, nor has one that only waits to be
// reaped; a later process given the same id would have another start time.
void TestWinHelp::processMarks()
{
    const std::optional<quint64> self = posix::processMark(::getpid());
    QVERIFY(self.has_value());
    QCOMPARE(posix::processMark(::getpid()), self);

    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(sleeper.waitForStarted(10000));
    const pid_t pid = pid_t(sleeper.processId());
    const std::optional<quint64> mark = posix::processMark(pid);
    QVERIFY(mark.has_value());
    QVERIFY(*mark >= *self); // started after this test
    sleeper.kill();
    QVERIFY(sleeper.waitForFinished(10000));
    QVERIFY(!posix::processMark(pid).has_value());

    // A child that ended but was not reaped yet counts as gone.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    QVERIFY(child > 0);
    auto reap = qScopeGuard([child] { ::waitpid(child, nullptr, 0); });
    QTRY_VERIFY(!posix::processMark(child).has_value());
    QVERIFY(::kill(child, 0) == 0); // the system still knows it
}

// Messages of one logging category, caught while this lives.
class CaughtLog {
public:
    explicit CaughtLog(const char* category) : category_(category)
    {
        current = this;
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& ctx, const QString& msg) {
            if (current && ctx.category && current->category_ == ctx.category) current->lines << msg;
        });
    }
    ~CaughtLog()
    {
        qInstallMessageHandler(previous_);
        current = nullptr;
    }
    QStringList lines;

private:
    static inline CaughtLog* current = nullptr;
    QByteArray category_;
    QtMessageHandler previous_;
};

// A run-time folder so deep that the socket's path would not fit into the
// system's address: a viewer started to listen there would end at once, at
// every F1. The program takes its own folder in the cache instead, as it
// does for a run-time folder of another user, and says why when asked to.
void TestWinHelp::runtimeFolderTooDeepForTheSocket()
{
    QTemporaryDir base;
    QString deep = base.filePath(QStringLiteral("laufzeit"));
    while (QFile::encodeName(deep + QStringLiteral("/zelmo-help")).size() < qsizetype(sizeof(sockaddr_un::sun_path)))
        deep += QStringLiteral("/abcdefghijklmnopqrstuvwxyz");
    QVERIFY(QDir().mkpath(deep));
    QVERIFY(QFile::setPermissions(deep, kOwnerOnly));
    const QString home = base.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    Environment env;
    env.set("HOME", home);
    env.set("XDG_CACHE_HOME", std::nullopt);
    env.set("XDG_RUNTIME_DIR", deep);

    // Silent unless switched on.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) QVERIFY(!zelmohelp::lcHelpTransport().isInfoEnabled());
    QLoggingCategory::setFilterRules(QStringLiteral("zelmo.help.info=true"));
    auto rules = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    const CaughtLog log("zelmo.help");

    const rtl::HelpViewerSettings settings = realViewerSettings({});
    QCOMPARE(QFileInfo(settings.serverName).path(), home + QStringLiteral("/.cache/zelmo"));
    QVERIFY(std::any_of(log.lines.begin(), log.lines.end(), [&deep](const QString& line) {
        return line.contains(deep) && line.contains(QStringLiteral("bytes"));
    }));
    QVERIFY(rtl::sendToHelpViewer(settings, "zelmo.hlp", rtl::HELP_CONTENTS, 0));
    QCOMPARE(viewers_.size(), 1u);
    QVERIFY(rtl::sendToHelpViewer(settings, "zelmo.hlp", rtl::HELP_QUIT, 0));
    QVERIFY(viewers_.front()->waitForFinished(10000));
}

void TestWinHelp::failuresSayTheirCause_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("cause");
    QTest::newRow("refused") << "refused" << "request 3 for .*zelmo.hlp: refused by the viewer";
    QTest::newRow("no answer") << "silent" << "request 3 for .*zelmo.hlp: no answer in time";
    QTest::newRow("no help file") << "nofile" << "help file Zelmo.hlp is in none of ";
    QTest::newRow("no viewer program") << "noviewer" << "no viewer in ";
    QTest::newRow("viewer cannot start") << "nostart" << "the viewer .*zelmo-help could not be started";
    QTest::newRow("viewer never listens") << "nolisten" << "the viewer .*zelmo-help did not listen under .*niemand within 300 ms";
    QTest::newRow("no private folder") << "noserver" << "no private place for the viewer to listen";
}

// "F1 does nothing" has many causes; a technician who switches the log on
// reads which one it was, each in its own words.
void TestWinHelp::failuresSayTheirCause()
{
    QFETCH(QString, failure);
    QFETCH(QString, cause);
    RecordingSettings s;
    std::optional<FakeViewer> fake;
    if (failure == "refused") fake.emplace(s.settings.serverName, true, false);
    if (failure == "silent") fake.emplace(s.settings.serverName, false);
    if (failure == "nofile") s.settings.fileFolders = {};
    if (failure == "noviewer") s.settings.viewerFolders = {};
    if (failure == "nolisten") s.startSucceeds = true;
    if (failure == "noserver") s.settings.serverName.clear();

    QLoggingCategory::setFilterRules(QStringLiteral("zelmo.help.info=true"));
    auto rules = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    const CaughtLog log("zelmo.help");
    QVERIFY(!rtl::sendToHelpViewer(s.settings, "Zelmo.hlp", rtl::HELP_CONTENTS, 0));
    QCOMPARE(log.lines.size(), 1);
    QVERIFY2(QRegularExpression(cause).match(log.lines.front()).hasMatch(), qPrintable(log.lines.front()));
}

void TestWinHelp::anotherUserIsShutOut_data()
{
    QTest::addColumn<QString>("runtime");
    QTest::newRow("no XDG_RUNTIME_DIR") << "none";
    QTest::newRow("run-time folder's name taken") << "taken";
    QTest::newRow("XDG_RUNTIME_DIR of another user") << "foreign";
}

// Another user listens under the fixed name in the shared temporary folder
// that help once used, answering "ok" to all, and holds the lock beside it.
// The program sends that socket nothing, and its viewer comes up in a folder
// of the user's own.
void TestWinHelp::anotherUserIsShutOut()
{
    QFETCH(QString, runtime);
    const Nobody nobody;
    if (!nobody.available)
        QSKIP("acting as another user needs root and the user nobody with the group nogroup; the test command runs as root");

    QTemporaryDir base;
    QVERIFY(QFile::setPermissions(base.path(), kReadable));
    const QString tmp = base.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(tmp));
    QCOMPARE(::chmod(QFile::encodeName(tmp).constData(), 01777), 0); // as /tmp is
    const QString home = base.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    Environment env;
    env.set("TMPDIR", tmp);
    env.set("HOME", home);
    env.set("XDG_CACHE_HOME", std::nullopt);
    env.set("XDG_RUNTIME_DIR", std::nullopt);
    if (runtime == "taken") {
        const passwd* me = ::getpwuid(::geteuid());
        QVERIFY(me);
        QVERIFY(nobody.makeFolder(tmp + QStringLiteral("/runtime-") + QString::fromLocal8Bit(me->pw_name),
                                  kOpenToAll));
    } else if (runtime == "foreign") {
        const QString theirs = base.filePath(QStringLiteral("fremd"));
        QVERIFY(nobody.makeFolder(theirs, kOwnerOnly));
        env.set("XDG_RUNTIME_DIR", theirs);
    }

    const QString oldName = tmp + QStringLiteral("/zelmo-help-") + QString::number(::getuid());
    const QString heard = tmp + QStringLiteral("/gehoert");
    QProcess listener;
    QProcess locker;
    auto stop = qScopeGuard([&] {
        stopProcess(listener);
        stopProcess(locker);
    });
    Nobody::start(listener, QStringLiteral("socat"),
                  {QStringLiteral("UNIX-LISTEN:%1,fork,mode=777").arg(oldName),
                   QStringLiteral("SYSTEM:head -n 4 >>%1; echo ok").arg(heard)});
    Nobody::start(locker, QStringLiteral("flock"),
                  {oldName + QStringLiteral(".lock"), QStringLiteral("sleep"), QStringLiteral("600")});
    QVERIFY(listener.waitForStarted(10000));
    QVERIFY(locker.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(oldName).exists(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(lockedByAnother(oldName + QStringLiteral(".lock")), 10000);

    const zelmohelp::Request contents{QStringLiteral(ZELMO_TEST_BIN_DIR "/zelmo.hlp"), zelmohelp::kContents, {}};
    // Asked directly, the program refuses to talk to another user's socket.
    QCOMPARE(zelmohelp::sendRequest(oldName, contents, QDeadlineTimer(5000)), zelmohelp::Delivery::AnotherUser);

    const rtl::HelpViewerSettings settings = realViewerSettings({});
    const QString folder = QFileInfo(settings.serverName).path();
    QVERIFY2(posix::isPrivateFolder(folder), qPrintable(settings.serverName));
    QVERIFY(rtl::sendToHelpViewer(settings, "zelmo.hlp", rtl::HELP_CONTENTS, 0));
    QCOMPARE(viewers_.size(), 1u);
    QVERIFY(rtl::sendToHelpViewer(settings, "zelmo.hlp", rtl::HELP_QUIT, 0));
    QVERIFY(viewers_.front()->waitForFinished(10000));

    QFile record(heard);
    QVERIFY(!record.exists() || (record.open(QIODevice::ReadOnly) && record.readAll().isEmpty()));
    QCOMPARE(listener.state(), QProcess::Running); // it was there all along
}

// Both ends check who is at the other: a viewer of another user gets no
// request of ours, and takes none from us.
void TestWinHelp::anotherUsersPeerIsRefused()
{
    const Nobody nobody;
    if (!nobody.available)
        QSKIP("acting as another user needs root and the user nobody with the group nogroup; the test command runs as root");

    QTemporaryDir base;
    QVERIFY(QFile::setPermissions(base.path(), kReadable));
    // A copy of the viewer that nobody may run, wherever the build lies.
    const QString program = base.filePath(QStringLiteral("zelmo-help"));
    QVERIFY(QFile::copy(QStringLiteral(ZELMO_TEST_BIN_DIR "/zelmo-help"), program));
    QVERIFY(QFile::setPermissions(program, kReadable));
    const QString theirs = base.filePath(QStringLiteral("fremd"));
    QVERIFY(nobody.makeFolder(theirs, kReadable));
    const QString name = theirs + QStringLiteral("/hilfe");

    QProcess viewer;
    auto stop = qScopeGuard([&] { stopProcess(viewer); });
    Nobody::start(viewer, program, {QStringLiteral("--server"), name});
    QVERIFY(viewer.waitForStarted(10000));
    const auto listening = [&name] {
        QLocalSocket probe;
        probe.connectToServer(name);
        return probe.waitForConnected(200);
    };
    QTRY_VERIFY_WITH_TIMEOUT(listening(), 20000);

    const zelmohelp::Request contents{QStringLiteral(ZELMO_TEST_BIN_DIR "/zelmo.hlp"), zelmohelp::kContents, {}};
    QCOMPARE(zelmohelp::sendRequest(name, contents, QDeadlineTimer(5000)), zelmohelp::Delivery::AnotherUser);
    {
        RecordingSettings s;
        s.settings.serverName = name;
        QLoggingCategory::setFilterRules(QStringLiteral("zelmo.help.info=true"));
        auto rules = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        const CaughtLog log("zelmo.help");
        QVERIFY(!rtl::sendToHelpViewer(s.settings, "zelmo.hlp", rtl::HELP_CONTENTS, 0));
        QVERIFY(s.started.isEmpty());
        QCOMPARE(log.lines, QStringList(QStringLiteral("request 3 for %1: another user's viewer listens there")
                                            .arg(s.dir.filePath(QStringLiteral("zelmo.hlp")))));
    }

    // Written without that check, the request gets no answer at all: the
    // viewer closes the connection unread.
    QLocalSocket socket;
    socket.connectToServer(name);
    QVERIFY(socket.waitForConnected(5000));
    socket.write(zelmohelp::encodeRequest(contents));
    socket.waitForBytesWritten(5000);
    QVERIFY(socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(10000));
    QVERIFY(socket.readAll().isEmpty());
    QCOMPARE(viewer.state(), QProcess::Running);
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
        for (QProcess& v : viewers) stopProcess(v);
    });
    for (QProcess& v : viewers) v.start(QStringLiteral(ZELMO_TEST_BIN_DIR "/zelmo-help"), {QStringLiteral("--server"), name});
    for (QProcess& v : viewers) QVERIFY(v.waitForStarted(10000));
    // Each has come as far as the lock once it holds the lock file open;
    // neither may listen while the lock is held.
    const QString lockPath = QFileInfo(lock).canonicalFilePath();
    for (QProcess& v : viewers)
        QTRY_VERIFY_WITH_TIMEOUT(holdsOpen(pid_t(v.processId()), lockPath), 20000);
    QVERIFY(!listening());
    QCOMPARE(viewers[0].state(), QProcess::Running);
    QCOMPARE(viewers[1].state(), QProcess::Running);

    QCOMPARE(::flock(lock.handle(), LOCK_UN), 0);
    const auto ended = [&viewers] {
        return int(viewers[0].state() == QProcess::NotRunning) + int(viewers[1].state() == QProcess::NotRunning);
    };
    QTRY_COMPARE_WITH_TIMEOUT(ended(), 1, 10000);
    // The other one serves: it answers, and is still there after answering.
    QTRY_VERIFY_WITH_TIMEOUT(listening(), 10000);
    QVERIFY(answers(name));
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
    auto stop = qScopeGuard([&] { stopProcess(second); });
    second.start(QStringLiteral(ZELMO_TEST_BIN_DIR "/zelmo-help"), {QStringLiteral("--server"), name});
    QVERIFY(second.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(answers(), 20000);
    QCOMPARE(second.state(), QProcess::Running);
}

// Requests for what is no help file, each refused at once, and the viewer
// shows the next file right after.
void TestWinHelp::hostileRequests_data()
{
    QTest::addColumn<QString>("path"); // "fifo", "folder": made here
    QTest::newRow("endless device") << QStringLiteral("/dev/zero");
    QTest::newRow("random device") << QStringLiteral("/dev/urandom");
    QTest::newRow("pipe without writer") << QStringLiteral("fifo");
    QTest::newRow("folder") << QStringLiteral("folder");
}

void TestWinHelp::hostileRequests()
{
    QFETCH(QString, path);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (path == QLatin1String("fifo")) {
        path = dir.filePath(QStringLiteral("zelmo.hlp"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (path == QLatin1String("folder")) {
        path = dir.path();
    }
    const QString name = serverDir_.filePath(QStringLiteral("feind"));
    startViewer({QStringLiteral("--server"), name});
    QVERIFY(waitUntilListening(name));

    QCOMPARE(answerTo(name, {path, zelmohelp::kContents, {}}, 10000).text, QByteArray("fail\n"));
    const zelmohelp::Request contents{QStringLiteral(ZELMO_TEST_BIN_DIR "/zelmo.hlp"), zelmohelp::kContents, {}};
    QCOMPARE(answerTo(name, contents, 10000).text, QByteArray("ok\n"));
}

// Small files made to hold the viewer up, each shown or refused while a
// second request, for the real file, is answered.
void TestWinHelp::craftedFiles_data()
{
    QTest::addColumn<QByteArray>("body");   // of the one page "a"
    QTest::addColumn<QByteArray>("after");  // what follows the page
    QTest::addColumn<QByteArray>("answer"); // to the request for it

    const QByteArray formula("<span class=\"formel\">");
    QTest::newRow("deep tables") << QByteArray("<table><tr><td>").repeated(24) + "x"
                                        + QByteArray("</td></tr></table>").repeated(24)
                                 << QByteArray() << QByteArray("fail\n");
    QTest::newRow("deep parentheses") << formula + QByteArray(1 << 20, '(') + "1" + QByteArray(1 << 20, ')')
                                                + "/2</span>"
                                      << QByteArray() << QByteArray("fail\n");
    QTest::newRow("deep parentheses, many formulas")
        << (formula + QByteArray(250, '(') + "1" + QByteArray(250, ')') + "/2</span>\n").repeated(50)
        << QByteArray() << QByteArray("ok\n");
    QTest::newRow("many fractions in one formula") << formula + QByteArray("1/2 + ").repeated(5000) + "1/2</span>"
                                                   << QByteArray() << QByteArray("ok\n");
    QTest::newRow("many unclosed formulas") << formula.repeated(1500) << QByteArray() << QByteArray("fail\n");
    QTest::newRow("many unclosed tags after the page")
        << QByteArray() << QByteArray("<title><section id=\"b\">").repeated(100000) << QByteArray("ok\n");
    // What a page names is not read: a pipe would never open.
    QTest::newRow("a pipe named as picture and style")
        << QByteArray("<link rel=\"stylesheet\" href=\"PIPE\"><table background=\"PIPE\"><tr>"
                      "<td background=\"PIPE\"><img src=\"PIPE\">x</td></tr></table>"
                      "<p style=\"background-image: url(PIPE)\">y</p>")
        << QByteArray() << QByteArray("ok\n");
}

void TestWinHelp::craftedFiles()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, answer);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString path = dir.filePath(QStringLiteral("zelmo.hlp"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray text = "<meta name=\"zelmo-contents\" content=\"a\"><section id=\"a\"><h1>A</h1>"
                                + QByteArray(body).replace("PIPE", QFile::encodeName(pipe)) + "</section>" + after;
        QCOMPARE(file.write(text), text.size());
    }
    const QString name = serverDir_.filePath(QStringLiteral("bau"));
    startViewer({QStringLiteral("--server"), name});
    QVERIFY(waitUntilListening(name));

    Answer crafted;
    std::thread asking([&] { crafted = answerTo(name, {path, zelmohelp::kContents, {}}, 10000); });
    const zelmohelp::Request contents{QStringLiteral(ZELMO_TEST_BIN_DIR "/zelmo.hlp"), zelmohelp::kContents, {}};
    const Answer second = answerTo(name, contents, 10000);
    asking.join();
    QCOMPARE(second.text, QByteArray("ok\n"));
    QCOMPARE(crafted.text, answer);
}

// Idle connections, more than the viewer has descriptors: it drops the
// oldest instead of losing its socket, and the next request reaches it.
void TestWinHelp::keepsListeningWithoutDescriptors()
{
    constexpr rlim_t kLimit = 128;
    const QString name = serverDir_.filePath(QStringLiteral("flut"));
    viewers_.push_back(std::make_unique<QProcess>());
    QProcess& viewer = *viewers_.back();
    viewer.setChildProcessModifier([] {
        const rlimit limit{kLimit, kLimit};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    viewer.start(QStringLiteral(ZELMO_TEST_BIN_DIR "/zelmo-help"), {QStringLiteral("--server"), name});
    QVERIFY(waitUntilListening(name));

    const QByteArray path = QFile::encodeName(zelmohelp::socketPath(name));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QVERIFY(std::size_t(path.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    std::vector<int> silent;
    const auto closeAll = qScopeGuard([&silent] {
        for (const int fd : silent) ::close(fd);
    });
    for (rlim_t k = 0; k < 2 * kLimit; ++k) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(fd >= 0);
        silent.push_back(fd);
        // A full queue makes connect() wait until the viewer takes one on.
        const timeval wait{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) break;
    }

    const zelmohelp::Request contents{QStringLiteral(ZELMO_TEST_BIN_DIR "/zelmo.hlp"), zelmohelp::kContents, {}};
    const Answer answer = answerTo(name, contents, 10000);
    QCOMPARE(answer.text, QByteArray("ok\n"));
    QCOMPARE(answer.pid, viewer.processId()); // the one viewer, not another
    QCOMPARE(viewer.state(), QProcess::Running);
}

// A viewer so busy that its queue of connections not yet taken is full is
// still there: the request waits for room, as long as its deadline allows,
// instead of being refused (or taken for another user's viewer).
void TestWinHelp::busyViewerStillGetsTheRequest()
{
    const QString name = serverDir_.filePath(QStringLiteral("busy"));
    const QByteArray path = QFile::encodeName(zelmohelp::socketPath(name));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QVERIFY(size_t(path.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const auto* where = reinterpret_cast<const sockaddr*>(&address);

    // The viewer: a queue of one connection, taken only when the test says.
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(server >= 0);
    std::vector<int> waiting;
    auto closeAll = qScopeGuard([&] {
        for (int fd : waiting) ::close(fd);
        ::close(server);
        ::unlink(path.constData());
    });
    QCOMPARE(::bind(server, where, sizeof address), 0);
    QCOMPARE(::listen(server, 0), 0);
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        QVERIFY(fd >= 0);
        if (::connect(fd, where, sizeof address) != 0) {
            QCOMPARE(errno, EAGAIN); // full
            ::close(fd);
            break;
        }
        waiting.push_back(fd);
        QVERIFY(waiting.size() < 1000);
    }

    const zelmohelp::Request request{QStringLiteral("/hilfe/zelmo.hlp"), zelmohelp::kContents, {}};
    std::atomic<pid_t> senderThread{0};
    std::promise<zelmohelp::Delivery> delivered;
    std::future<zelmohelp::Delivery> result = delivered.get_future();
    std::thread sender([&] {
        senderThread = ::gettid();
        delivered.set_value(zelmohelp::sendRequest(name, request, QDeadlineTimer(30000)));
    });
    auto join = qScopeGuard([&] { sender.join(); });
    const auto ready = [&] { return result.wait_for(std::chrono::milliseconds(5)) == std::future_status::ready; };
    // The queue stays full until the request is seen to wait for room.
    const auto waitsForRoom = [&] {
        if (!senderThread) return false;
        QFile wchan(QStringLiteral("/proc/self/task/%1/wchan").arg(senderThread.load()));
        return wchan.open(QIODevice::ReadOnly) && wchan.readAll().contains("poll");
    };
    const QDeadlineTimer bound(20000);
    bool waited = false;
    while (!(waited = waitsForRoom()) && !ready() && !bound.hasExpired()) {
    }
    QVERIFY2(!ready(), "the request was given up while the viewer was only busy");
    QVERIFY2(waited, "the request did not wait for room");

    // The viewer takes what waited, then the request, and accepts it.
    for (size_t i = 0; i < waiting.size(); ++i) {
        const int taken = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
        QVERIFY(taken >= 0);
        ::close(taken);
    }
    pollfd incoming{server, POLLIN, 0};
    QCOMPARE(::poll(&incoming, 1, 20000), 1);
    const int connection = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    QVERIFY(connection >= 0);
    auto closeConnection = qScopeGuard([&] { ::close(connection); });
    QByteArray bytes;
    char buffer[256];
    while (!zelmohelp::requestComplete(bytes)) {
        pollfd in{connection, POLLIN, 0};
        QCOMPARE(::poll(&in, 1, 20000), 1);
        const ssize_t n = ::read(connection, buffer, sizeof buffer);
        QVERIFY(n > 0);
        bytes.append(buffer, n);
    }
    QCOMPARE(zelmohelp::decodeRequest(bytes), std::optional(request));
    QCOMPARE(::write(connection, zelmohelp::kAnswerOk, 3), ssize_t(3));
    QCOMPARE(result.get(), zelmohelp::Delivery::Accepted);
}

void TestWinHelp::cleanup()
{
    // A failed test must not leave a viewer behind.
    for (const std::unique_ptr<QProcess>& viewer : viewers_)
        stopProcess(*viewer);
    viewers_.clear();
}

QProcess& TestWinHelp::startViewer(const QStringList& arguments)
{
    viewers_.push_back(std::make_unique<QProcess>());
    QProcess& viewer = *viewers_.back();
    viewer.start(QStringLiteral(ZELMO_TEST_BIN_DIR "/zelmo-help"), arguments);
    return viewer;
}

rtl::HelpViewerSettings TestWinHelp::realViewerSettings(const QString& server)
{
    rtl::HelpViewerSettings settings = rtl::defaultHelpViewerSettings();
    settings.fileFolders = {QStringLiteral(ZELMO_TEST_BIN_DIR)};
    settings.viewerFolders = {QStringLiteral(ZELMO_TEST_BIN_DIR)};
    if (!server.isEmpty()) settings.serverName = server;
    settings.startTimeoutMs = 20000; // generous for sanitizer builds; the viewer is quicker
    // Started as a process of this test, so that the test can stop it.
    settings.startViewer = [this](const QString& program, const QStringList& arguments) {
        viewers_.push_back(std::make_unique<QProcess>());
        viewers_.back()->start(program, arguments);
        return viewers_.back()->waitForStarted(10000);
    };
    return settings;
}

QTEST_MAIN(TestWinHelp)
#include "test_winhelp.moc"
