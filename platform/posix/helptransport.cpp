// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The help transport on Linux and other POSIX systems: the viewer listens on
// a local socket in the user's private run-time folder (QLocalServer); the
// program writes its request with plain POSIX calls, so that it does not load
// Qt's network module and the libraries it pulls in, and both sides make
// sure that the other end runs as the same user.
#include "platform/helptransport.h"
#include "platform/system.h"

#include "platform/posix/helpsocket.h"
#include "platform/posix/peer.h"

#include <QCoreApplication>
#include <QDir>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include <dirent.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelmohelp {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Waits until the socket is ready for `events`; false when the deadline
// passes first or the cancel is raised.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline, const sys::Cancel* cancel)
{
    const int cancelFd = cancel ? int(cancel->handle()) : -1;
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left == 0) return false;
        pollfd p[2] = {{fd, events, 0}, {cancelFd, POLLIN, 0}};
        const int r = ::poll(p, cancelFd >= 0 ? 2 : 1, left < 0 ? 60'000 : int(qMin<qint64>(left, 60'000)));
        if (r > 0) return cancelFd < 0 || p[1].revents == 0;
        if (r < 0 && errno != EINTR) return false;
    }
}

} // namespace

Q_LOGGING_CATEGORY(lcHelpTransport, "zelmo.help", QtWarningMsg)

namespace {

constexpr char kSocketName[] = "/zelmo-help";

// Why the viewer could not listen in the folder; empty when it can. A
// socket's whole path must fit into the system's address, and the viewer
// makes its socket and its lock there.
QString unfitForSocket(const QString& folder)
{
    const QByteArray socket = QFile::encodeName(folder + QLatin1String(kSocketName));
    if (size_t(socket.size()) >= sizeof(sockaddr_un::sun_path))
        return QStringLiteral("its socket's path would be %1 bytes long, more than the system's %2")
            .arg(socket.size())
            .arg(sizeof(sockaddr_un::sun_path) - 1);
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("nothing can be made in it (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

// The folder if it is private and can hold the socket; else empty, and the
// reason told.
QString usable(const QString& folder, const char* what)
{
    if (!posix::isPrivateFolder(folder)) {
        qCInfo(lcHelpTransport, "%s %s is no private folder of this user", what, qUtf8Printable(folder));
        return {};
    }
    if (const QString why = unfitForSocket(folder); !why.isEmpty()) {
        qCInfo(lcHelpTransport, "%s %s cannot hold the viewer's socket: %s", what, qUtf8Printable(folder),
               qUtf8Printable(why));
        return {};
    }
    return folder;
}

} // namespace

QString serverName()
{
    const QString folder = privateFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1String(kSocketName);
}

QString privateFolder()
{
    // Qt warns on stderr each time it falls back from a missing run-time
    // folder, so the answer is kept while the places it depends on stay.
    static std::mutex mutex;
    static QString key;
    static QString folder;
    const QString now = qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('\n') + QDir::tempPath()
                        + QLatin1Char('\n') + QDir::homePath();
    const std::lock_guard lock(mutex);
    if (now == key && posix::isPrivateFolder(folder)) return folder;
    key = now;
    // Qt makes the folder where it is missing and checks its owner and rights.
    folder = usable(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), "the run-time folder");
    if (!folder.isEmpty()) return folder;
    // Without XDG_RUNTIME_DIR that folder is a fixed name in the shared
    // temporary folder, which another user may have made first; a read-only
    // one, or one so deep that the socket's path does not fit, is of no use
    // either.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache) || !QDir().mkpath(cache)) {
        qCInfo(lcHelpTransport, "no cache folder %s to hold the viewer's socket either; help stays off",
               qUtf8Printable(cache));
        return {};
    }
    const QString own = cache + QStringLiteral("/zelmo");
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    folder = usable(own, "the cache folder");
    if (folder.isEmpty()) qCInfo(lcHelpTransport, "no folder for the viewer's socket; help stays off");
    return folder;
}

QString programFolder()
{
    // Qt's own answer comes through its lossy decoding, and is empty for a
    // folder whose name is not UTF-8.
    QByteArray self(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), size_t(self.size()));
    if (n <= 0 || n >= self.size()) {
        return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    }
    self.truncate(n);
    const qsizetype slash = self.lastIndexOf('/');
    if (slash < 0) return {};
    return fileNameFromBytes(slash == 0 ? QByteArray("/") : self.left(slash));
}

bool isFile(const QString& path)
{
    struct stat info{};
    const QByteArray name = fileNameBytes(path);
    return !name.isEmpty() && ::stat(name.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isExecutableFile(const QString& path)
{
    return isFile(path) && ::access(fileNameBytes(path).constData(), X_OK) == 0;
}

QStringList filesIn(const QString& folder)
{
    QStringList names;
    const QByteArray base = fileNameBytes(folder);
    DIR* dir = base.isEmpty() ? nullptr : ::opendir(base.constData());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") continue;
        const QString entryName = fileNameFromBytes(name);
        if (isFile(folder + QLatin1Char('/') + entryName)) names << entryName;
    }
    ::closedir(dir);
    names.sort();
    return names;
}

bool startDetached(const QString& program, const QStringList& arguments)
{
    // Everything the child needs is made before the fork: the help thread
    // starts the viewer while other threads run, so the child may only make
    // the system calls that are safe after a fork.
    const QByteArray path = fileNameBytes(program);
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return false;
    const QByteArray folder = slash == 0 ? QByteArray("/") : path.left(slash);
    std::vector<QByteArray> args{path};
    for (const QString& a : arguments) args.push_back(fileNameBytes(a));
    std::vector<char*> argv;
    for (QByteArray& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Through a child that ends at once, so that the viewer is nobody's
    // child of ours to wait for, and that pipe tells whether it ran.
    int ran[2];
    if (::pipe2(ran, O_CLOEXEC) != 0) return false;
    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(ran[0]);
        ::close(ran[1]);
        return false;
    }
    if (middle == 0) {
        ::setsid();
        if (::fork() == 0) {
            // As Qt starts a program apart: a broken pipe ends it again.
            struct sigaction byDefault{};
            byDefault.sa_handler = SIG_DFL;
            ::sigaction(SIGPIPE, &byDefault, nullptr);
            const int null = ::open("/dev/null", O_RDWR);
            if (null >= 0) {
                ::dup2(null, 0);
                ::dup2(null, 1);
                ::dup2(null, 2);
            }
            if (::chdir(folder.constData()) == 0) ::execv(argv[0], argv.data());
            const char failed = 1;
            (void)!::write(ran[1], &failed, 1);
            ::_exit(127);
        }
        ::_exit(0);
    }
    ::close(ran[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    // The write end closes at the exec, or after the failure is written.
    char failed = 0;
    ssize_t n;
    while ((n = ::read(ran[0], &failed, 1)) < 0 && errno == EINTR) {
    }
    ::close(ran[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

// Between attempts to reach a viewer whose queue of connections is full.
constexpr int kBusyPauseMs = 10;

Delivery sendRequest(const QString& server, const Request& request, QDeadlineTimer deadline,
                     const sys::Cancel* cancel)
{
    const QByteArray path = QFile::encodeName(socketPath(server));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path) return Delivery::NoViewer;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));

    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0) return Delivery::NoViewer;
    while (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {
            // The viewer's queue of connections not yet taken is full, and
            // this one did not join it: the viewer is busy, not gone. Asked
            // again after a moment, as long as the deadline allows.
            const qint64 left = deadline.remainingTime();
            const int pause = int(left < 0 ? kBusyPauseMs : qMin<qint64>(left, kBusyPauseMs));
            if (pause <= 0) return Delivery::TimedOut;
            if (cancel ? cancel->wait(pause) : (::poll(nullptr, 0, pause), false)) return Delivery::TimedOut;
            continue;
        }
        if (errno != EINPROGRESS) return Delivery::NoViewer;
        int error = 0;
        socklen_t length = sizeof error;
        if (!waitFor(socket.get(), POLLOUT, deadline, cancel) ||
            ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return Delivery::NoViewer;
        break;
    }
    // Requests name files of ours: they go to a viewer of the same user only.
    const std::optional<posix::Peer> peer = posix::peerOf(socket.get());
    if (!peer || peer->uid != ::geteuid()) return Delivery::AnotherUser;

    const QByteArray bytes = encodeRequest(request);
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(socket.get(), bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (!waitFor(socket.get(), POLLOUT, deadline, cancel)) return Delivery::TimedOut;
        } else {
            return Delivery::Refused;
        }
    }

    QByteArray answer;
    char buffer[64];
    while (!answer.contains('\n') && answer.size() < 64) {
        const ssize_t n = ::recv(socket.get(), buffer, sizeof buffer, 0);
        if (n > 0) {
            answer.append(buffer, n);
        } else if (n == 0) {
            break; // the viewer closed the connection
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN) {
            break;
        } else if (!waitFor(socket.get(), POLLIN, deadline, cancel)) {
            return Delivery::TimedOut;
        }
    }
    return answer == kAnswerOk ? Delivery::Accepted : Delivery::Refused;
}

ListenLock::ListenLock(const QString& server, int waitMs)
{
    const int fd = ::open(QFile::encodeName(listenLockPath(server)).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    const QDeadlineTimer deadline(waitMs);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
            ::close(fd);
            return;
        }
        QThread::msleep(10);
    }
    handle_ = fd;
}

ListenLock::~ListenLock()
{
    if (held()) ::close(int(handle_));
}

std::optional<Peer> peerOf(qintptr socketDescriptor)
{
    const std::optional<posix::Peer> peer = posix::peerOf(int(socketDescriptor));
    if (!peer) return std::nullopt;
    // The same file, by device and inode, whatever path either was started by.
    struct stat theirs {}, ours {};
    const QByteArray exe = "/proc/" + QByteArray::number(peer->pid) + "/exe";
    const bool sameProgram = peer->pid > 0 && ::stat(exe.constData(), &theirs) == 0
                             && ::stat("/proc/self/exe", &ours) == 0 && theirs.st_dev == ours.st_dev
                             && theirs.st_ino == ours.st_ino;
    return Peer{peer->uid == ::geteuid(), qint64(peer->pid), sameProgram};
}

std::optional<quint64> processMark(qint64 pid)
{
    return posix::processMark(pid_t(pid));
}

qint64 descriptorsLeftAbove(qintptr justOpened)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
        || limit.rlim_cur > rlim_t(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return qint64(limit.rlim_cur) - qint64(justOpened) - 1;
}

ReadError readRegularFile(const QString& path, qint64 limit, QByteArray& bytes)
{
    bytes.clear();
    const QByteArray name = fileNameBytes(path);
    // Asked first, so that a device is not even opened (opening some has
    // effects of its own); asked again of what was opened, in case the name
    // was given to something else in between.
    struct stat before{};
    if (name.isEmpty() || ::stat(name.constData(), &before) != 0) return ReadError::CannotOpen;
    if (!S_ISREG(before.st_mode)) return ReadError::NotAFile;
    // Without O_NONBLOCK a pipe put there meanwhile would make open() wait
    // for a writer.
    const Descriptor file(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) return ReadError::CannotOpen;
    struct stat opened{};
    if (::fstat(file.get(), &opened) != 0) return ReadError::CannotOpen;
    if (!S_ISREG(opened.st_mode)) return ReadError::NotAFile;
    // The size a file reports may be wrong (0 for those under /proc), so the
    // reading itself stops one byte past the limit.
    QByteArray data;
    for (;;) {
        const qint64 room = limit + 1 - data.size();
        if (room <= 0) return ReadError::TooLarge;
        const qsizetype old = data.size();
        data.resize(old + qsizetype(std::min<qint64>(room, 64 * 1024)));
        const ssize_t n = ::read(file.get(), data.data() + old, size_t(data.size() - old));
        if (n < 0) {
            data.resize(old);
            if (errno == EINTR) continue;
            return ReadError::CannotOpen;
        }
        data.resize(old + n);
        if (n == 0) break;
    }
    bytes = std::move(data);
    return ReadError::None;
}

QString fileNamedOnCommandLine(const QString& decoded, int argc, char** argv)
{
    for (int i = argc - 1; i > 0; --i) {
        const QByteArray raw(argv[i]);
        if (QFile::decodeName(raw) != decoded) continue;
        QString name = fileNameFromBytes(raw);
        if (!name.startsWith(QLatin1Char('/'))) {
            char* here = ::getcwd(nullptr, 0);
            if (!here) break;
            name = fileNameFromBytes(QByteArray(here)) + QLatin1Char('/') + name;
            std::free(here);
        }
        return QDir::cleanPath(name);
    }
    return QFileInfo(decoded).absoluteFilePath();
}

} // namespace zelmohelp
