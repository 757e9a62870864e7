// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The help transport on Windows: the viewer listens on a named pipe
// (QLocalServer); the program writes its request with the system's own pipe
// calls, so that a wait can be cut short, and both sides make sure that the
// other end runs as the same user.
#include "platform/helptransport.h"
#include "platform/system.h"


#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

#include <windows.h>
#include <sddl.h>

namespace zelmohelp {

Q_LOGGING_CATEGORY(lcHelpTransport, "zelmo.help", QtWarningMsg)

namespace {

struct HandleCloser {
    void operator()(HANDLE h) const
    {
        if (h && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The user a process runs as, as a printable SID; empty when not to be had.
QString processUser(HANDLE process)
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
    const Handle tokenGuard(token);
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0) return {};
    std::unique_ptr<char[]> buffer(new char[size]);
    if (!::GetTokenInformation(token, TokenUser, buffer.get(), size, &size)) return {};
    LPWSTR text = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &text)) return {};
    const QString sid = QString::fromWCharArray(text);
    ::LocalFree(text);
    return sid;
}

const QString& ownUser()
{
    static const QString user = processUser(::GetCurrentProcess());
    return user;
}

bool processIsOurs(ULONG pid)
{
    if (pid == ::GetCurrentProcessId()) return true;
    const Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return false;
    const QString user = processUser(process.get());
    return !user.isEmpty() && user == ownUser();
}

// Whether the process runs this very program, judged by its image's path.
bool processRunsThisProgram(ULONG pid)
{
    const Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return false;
    wchar_t theirs[MAX_PATH * 4];
    DWORD theirSize = DWORD(std::size(theirs));
    if (!::QueryFullProcessImageNameW(process.get(), 0, theirs, &theirSize)) return false;
    wchar_t ours[MAX_PATH * 4];
    const DWORD ourSize = ::GetModuleFileNameW(nullptr, ours, DWORD(std::size(ours)));
    if (ourSize == 0 || ourSize >= std::size(ours)) return false;
    return ::CompareStringOrdinal(theirs, int(theirSize), ours, int(ourSize), TRUE) == CSTR_EQUAL;
}

std::wstring pipePath(const QString& server)
{
    // QLocalServer puts a bare name under the pipe namespace.
    static const QString prefix = QStringLiteral("\\\\.\\pipe\\");
    return (server.startsWith(prefix) ? server : prefix + server).toStdWString();
}

// Waits for the overlapped operation; false when the deadline passes or the
// cancel is raised first, after calling the operation off.
bool finish(HANDLE pipe, OVERLAPPED& overlapped, DWORD& done, const QDeadlineTimer& deadline,
            const sys::Cancel* cancel)
{
    const bool cancellable = cancel && cancel->handle() != -1;
    const HANDLE waits[2] = {overlapped.hEvent, cancellable ? reinterpret_cast<HANDLE>(cancel->handle()) : nullptr};
    const qint64 left = deadline.remainingTime();
    const DWORD timeout = left < 0 ? INFINITE : DWORD(left);
    if (::WaitForMultipleObjects(cancellable ? 2 : 1, waits, FALSE, timeout) != WAIT_OBJECT_0) {
        ::CancelIoEx(pipe, &overlapped);
        ::GetOverlappedResult(pipe, &overlapped, &done, TRUE);
        return false;
    }
    // A pipe that broke moves nothing more: done stays 0.
    if (!::GetOverlappedResult(pipe, &overlapped, &done, FALSE)) done = 0;
    return true;
}

} // namespace

QString serverName()
{
    // Pipes are seen by every user of the machine: the user's SID keeps
    // users apart, and the peer check keeps another user's pipe out.
    QString user = ownUser();
    if (user.isEmpty()) user = qEnvironmentVariable("USERNAME");
    return QStringLiteral("zelmo-help-") + user;
}

// Windows names files in UTF-16, which Qt's file functions take as it is.
QString programFolder()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

bool isFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

bool startDetached(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

Delivery sendRequest(const QString& server, const Request& request, QDeadlineTimer deadline,
                     const sys::Cancel* cancel)
{
    const std::wstring path = pipePath(server);
    Handle pipe;
    for (;;) {
        pipe.reset(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
                                 nullptr));
        if (pipe.get() != INVALID_HANDLE_VALUE) break;
        // Every instance busy: the viewer is there and takes us soon.
        if (::GetLastError() != ERROR_PIPE_BUSY || deadline.hasExpired()) return Delivery::NoViewer;
        if (cancel && cancel->wait(0)) return Delivery::NoViewer;
        ::WaitNamedPipeW(path.c_str(), DWORD(std::clamp<qint64>(deadline.remainingTime(), 1, 50)));
    }
    // A pipe of that name made by another user is not our viewer.
    ULONG serverPid = 0;
    if (!::GetNamedPipeServerProcessId(pipe.get(), &serverPid) || !processIsOurs(serverPid))
        return Delivery::AnotherUser;

    const Handle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event) return Delivery::Refused;
    const QByteArray bytes = encodeRequest(request);
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = event.get();
        DWORD done = 0;
        const BOOL ok = ::WriteFile(pipe.get(), bytes.constData() + sent, DWORD(bytes.size() - sent), nullptr,
                                    &overlapped);
        if (!ok && ::GetLastError() != ERROR_IO_PENDING) return Delivery::Refused;
        if (!finish(pipe.get(), overlapped, done, deadline, cancel)) return Delivery::TimedOut;
        sent += qsizetype(done);
    }

    QByteArray answer;
    char buffer[64];
    while (!answer.contains('\n') && answer.size() < 64) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = event.get();
        DWORD done = 0;
        const BOOL ok = ::ReadFile(pipe.get(), buffer, sizeof buffer, nullptr, &overlapped);
        if (!ok && ::GetLastError() != ERROR_IO_PENDING) break; // the viewer closed the pipe
        if (!finish(pipe.get(), overlapped, done, deadline, cancel)) return Delivery::TimedOut;
        if (done == 0) break;
        answer.append(buffer, qsizetype(done));
    }
    return answer == kAnswerOk ? Delivery::Accepted : Delivery::Refused;
}

ListenLock::ListenLock(const QString& server, int waitMs)
{
    // A named mutex in the session's namespace; a backslash would make the
    // name a path.
    QString base = server;
    base.replace(QLatin1Char('\\'), QLatin1Char('_'));
    const QString name = QStringLiteral("Local\\") + base + QStringLiteral(".lock");
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, reinterpret_cast<LPCWSTR>(name.utf16()));
    if (!mutex) return;
    // An abandoned mutex belonged to a viewer that died: it is ours now.
    const DWORD result = ::WaitForSingleObject(mutex, DWORD(waitMs));
    if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) {
        ::CloseHandle(mutex);
        return;
    }
    handle_ = reinterpret_cast<qintptr>(mutex);
}

ListenLock::~ListenLock()
{
    if (!held()) return;
    ::ReleaseMutex(reinterpret_cast<HANDLE>(handle_));
    ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::optional<Peer> peerOf(qintptr socketDescriptor)
{
    ULONG pid = 0;
    const auto pipe = reinterpret_cast<HANDLE>(socketDescriptor);
    if (!pipe || !::GetNamedPipeClientProcessId(pipe, &pid)) return std::nullopt;
    return Peer{processIsOurs(pid), qint64(pid), processRunsThisProgram(pid)};
}

std::optional<quint64> processMark(qint64 pid)
{
    const Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, DWORD(pid)));
    if (!process) return std::nullopt;
    // Whether it still runs, from the process itself: an exit code of
    // STILL_ACTIVE (259) is also one that a process may end with.
    if (::WaitForSingleObject(process.get(), 0) != WAIT_TIMEOUT) return std::nullopt;
    FILETIME created{}, exited{}, kernel{}, user{};
    // Without its start a later process given the same id would pass for it.
    if (!::GetProcessTimes(process.get(), &created, &exited, &kernel, &user)) return std::nullopt;
    return (quint64(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

qint64 descriptorsLeftAbove(qintptr)
{
    // Windows has no small limit on the handles of a process.
    return std::numeric_limits<qint64>::max();
}

ReadError readRegularFile(const QString& path, qint64 limit, QByteArray& bytes)
{
    bytes.clear();
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // Asked first, so that a device ("CON", "\\.\COM1") or a pipe is not
    // even opened; asked again of what was opened.
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (name.empty() || !::GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &attributes))
        return ReadError::CannotOpen;
    if (attributes.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        return ReadError::NotAFile;
    const Handle file(::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || file.get() == INVALID_HANDLE_VALUE) return ReadError::CannotOpen;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file.get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.get(), &info)
        || (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return ReadError::NotAFile;
    // The reading itself stops one byte past the limit, whatever size the
    // file reports.
    QByteArray data;
    for (;;) {
        const qint64 room = limit + 1 - data.size();
        if (room <= 0) return ReadError::TooLarge;
        const qsizetype old = data.size();
        data.resize(old + qsizetype(std::min<qint64>(room, 64 * 1024)));
        DWORD n = 0;
        if (!::ReadFile(file.get(), data.data() + old, DWORD(data.size() - old), &n, nullptr))
            return ReadError::CannotOpen;
        data.resize(old + qsizetype(n));
        if (n == 0) break;
    }
    bytes = std::move(data);
    return ReadError::None;
}

QString fileNamedOnCommandLine(const QString& decoded, int, char**)
{
    // Windows names files in UTF-16, which Qt keeps whole.
    return QFileInfo(decoded).absoluteFilePath();
}

} // namespace zelmohelp
