// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/winhelp.h"

#include "platform/helptransport.h"
#include "platform/system.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>


#ifndef ZELMO_DATA_DIR
#error "ZELMO_DATA_DIR must name the installed data folder, relative to the program's folder or absolute"
#endif
#ifndef ZELMO_INSTALL_BINDIR
#error "ZELMO_INSTALL_BINDIR must name the installed program folder"
#endif

namespace rtl {

static_assert(HELP_CONTEXT == zelmohelp::kContext && HELP_QUIT == zelmohelp::kQuit
              && HELP_CONTENTS == zelmohelp::kContents && HELP_COMMAND == zelmohelp::kCommand);

namespace {

WinHelpHandler& installedHandler()
{
    static WinHelpHandler handler;
    return handler;
}

// Whether the viewer took the request; where it did not, the log says why.
bool delivered(zelmohelp::Delivery delivery, const zelmohelp::Request& request)
{
    if (delivery == zelmohelp::Delivery::Accepted) return true;
    qCInfo(zelmohelp::lcHelpTransport, "request %u for %s: %s", request.command,
           qUtf8Printable(request.file), zelmohelp::describe(delivery));
    return false;
}

QString findViewer(const QStringList& folders)
{
    const QString program = QStringLiteral("zelmo-help") + QLatin1String(sys::kExecutableSuffix);
    for (const QString& folder : folders) {
        if (folder.isEmpty() || QDir::isRelativePath(folder))
            continue;
        const QString path = QDir::cleanPath(folder + QLatin1Char('/') + program);
        if (zelmohelp::isExecutableFile(path))
            return path;
    }
    return {};
}

// The installed data folder. Relative to the program's folder where the build
// gave it so, so that an installation works under any prefix and as a copied
// tree; an absolute folder is taken as it is.
QString dataFolder(const QString& programDir)
{
    const QString folder = QStringLiteral(ZELMO_DATA_DIR);
    if (QDir::isAbsolutePath(folder))
        return folder;
    if (programDir.isEmpty())
        return {};
    return QDir::cleanPath(programDir + QLatin1Char('/') + folder);
}

// One request as the help thread sends it, its data copied: the caller's
// command text is gone once the call has returned.
struct HelpStep {
    HelpViewerSettings settings;
    std::string file;
    unsigned command = 0;
    quintptr number = 0;
    std::string text;
};
// Requests that travel as one: each after the first only when the viewer
// accepted the one before.
using HelpJob = std::vector<HelpStep>;

// Carries help requests to the viewer on a thread of its own, one after
// another, so that a viewer that is slow to start, stopped or answering
// nothing never holds up the windows.
class HelpCourier {
public:
    ~HelpCourier() { stop(); }

    // False when the thread cannot be had; then nothing is on its way.
    bool post(HelpJob job)
    {
        const std::lock_guard lock(mutex_);
        if (!startLocked()) return false;
        queue_.push_back(std::move(job));
        wake_.notify_all();
        return true;
    }

    // Makes the thread if it is not there yet; false when it cannot be made.
    bool start()
    {
        const std::lock_guard lock(mutex_);
        return startLocked();
    }

    // Waits until everything posted has gone out, at most timeoutMs; what is
    // left then is given up, a request under way cut short.
    void finish(int timeoutMs)
    {
        std::unique_lock lock(mutex_);
        idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return queue_.empty() && !busy_; });
        queue_.clear();
        if (!busy_) return;
        cancel_.raise();
        idle_.wait(lock, [this] { return !busy_; });
        cancel_.clear();
    }

private:
    bool startLocked()
    {
        if (thread_.joinable()) return true;
        if (!cancel_.open()) return false;
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            const HelpJob job = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            lock.unlock();
            for (const HelpStep& step : job) {
                const quintptr data =
                    step.command == HELP_COMMAND ? reinterpret_cast<quintptr>(step.text.c_str()) : step.number;
                if (!sendToHelpViewer(step.settings, step.file, step.command, data, &cancel_)) break;
            }
            lock.lock();
            busy_ = false;
            idle_.notify_all();
        }
    }

    void stop()
    {
        {
            const std::lock_guard lock(mutex_);
            if (!thread_.joinable()) return;
            stopping_ = true;
            queue_.clear();
            wake_.notify_all();
        }
        cancel_.raise();
        thread_.join();
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<HelpJob> queue_;
    bool busy_ = false, stopping_ = false;
    sys::Cancel cancel_;
    std::thread thread_;
};

HelpCourier& courier()
{
    static HelpCourier courier;
    return courier;
}

// The requests of the chains now open, on each thread its own: a chain
// gathers what its own thread sends.
thread_local HelpJob chainJob;
thread_local int chainDepth = 0;

// Whether this run sent the viewer anything but a quit: a run that never
// asked for help has nothing to tell it at the end.
bool helpAsked = false;

// Half a second for the last requests at the end; the program does not
// wait on a viewer that does not answer.
constexpr int kEndWaitMs = 500;

} // namespace

HelpRequestChain::HelpRequestChain()
{
    ++chainDepth;
}

HelpRequestChain::~HelpRequestChain()
{
    // A chain inside another travels with the outer one.
    if (--chainDepth > 0 || chainJob.empty()) return;
    courier().post(std::move(chainJob));
    chainJob.clear();
}

bool postToHelpViewer(const HelpViewerSettings& settings, const std::string& file, unsigned command,
                      quintptr data)
{
    HelpStep step{settings, file, command, 0, {}};
    switch (command) {
    case HELP_QUIT:
        break;
    case HELP_CONTENTS:
    case HELP_CONTEXT:
        step.number = data;
        break;
    case HELP_COMMAND:
        if (data == 0) return false;
        step.text = reinterpret_cast<const char*>(data);
        break;
    default:
        return false;
    }
    if (command != HELP_QUIT && findHelpFile(QString::fromStdString(file), settings.fileFolders).isEmpty())
        return false;
    if (command != HELP_QUIT) helpAsked = true;
    if (chainDepth > 0 && command != HELP_QUIT) {
        // The chain goes out when it closes; the thread that carries it must
        // be there now, for the answer given here.
        if (!courier().start()) return false;
        chainJob.push_back(std::move(step));
        return true;
    }
    if (!courier().post({std::move(step)})) return false;
    // The end of the run: what is still on its way gets a moment, no more.
    if (command == HELP_QUIT) courier().finish(kEndWaitMs);
    return true;
}

bool WinHelpA(QWidget* owner, const std::string& file, unsigned command, quintptr data)
{
    // A copy, so that a handler may replace itself while it runs.
    const WinHelpHandler handler = installedHandler();
    if (handler)
        return handler(owner, file, command, data);
    // Not even the folder of the viewer's socket is looked up then.
    if (command == HELP_QUIT && !helpAsked)
        return true;
    return postToHelpViewer(defaultHelpViewerSettings(), file, command, data);
}

void setWinHelpHandler(WinHelpHandler handler)
{
    installedHandler() = std::move(handler);
}

QString findHelpFile(const QString& name, const QStringList& folders)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return {};
    for (const QString& folder : folders) {
        if (folder.isEmpty() || QDir::isRelativePath(folder))
            continue;
        QString base = QDir::cleanPath(folder);
        if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
        if (zelmohelp::isFile(base + name))
            return QDir::cleanPath(base + name);
        // Sorted, so that of two names differing in case always the same wins.
        const QStringList entries = zelmohelp::filesIn(folder);
        for (const QString& entry : entries) {
            if (entry.compare(name, Qt::CaseInsensitive) == 0)
                return QDir::cleanPath(base + entry);
        }
    }
    return {};
}

HelpViewerSettings defaultHelpViewerSettings()
{
    // Empty where the system does not tell, and findHelpFile skips empty
    // folders.
    const QString programDir = zelmohelp::programFolder();
    HelpViewerSettings settings;
    settings.fileFolders = {programDir, dataFolder(programDir)};
    settings.viewerFolders = {programDir, QStringLiteral(ZELMO_INSTALL_BINDIR)};
    settings.serverName = zelmohelp::serverName();
    settings.startViewer = zelmohelp::startDetached;
    return settings;
}

bool sendToHelpViewer(const HelpViewerSettings& settings, const std::string& file,
                      unsigned command, quintptr data, const sys::Cancel* cancel)
{
    using zelmohelp::Delivery;

    // Without a private folder for the socket, help stays off.
    if (settings.serverName.isEmpty()) {
        qCInfo(zelmohelp::lcHelpTransport, "no private place for the viewer to listen; help stays off");
        return false;
    }
    zelmohelp::Request request;
    request.command = command;
    const QString name = QString::fromStdString(file);
    switch (command) {
    case HELP_QUIT: {
        // Ends a running viewer; never starts one just to end it.
        const QString found = findHelpFile(name, settings.fileFolders);
        request.file = found.isEmpty() ? name : found;
        const Delivery delivery = zelmohelp::sendRequest(
            settings.serverName, request, QDeadlineTimer(settings.answerTimeoutMs), cancel);
        if (delivery == Delivery::NoViewer) return true;
        return delivered(delivery, request);
    }
    case HELP_CONTENTS:
        break;
    case HELP_CONTEXT:
        // The number travels as the signed value the program gave.
        request.data = QString::number(static_cast<qlonglong>(static_cast<qintptr>(data)));
        break;
    case HELP_COMMAND:
        if (data == 0)
            return false;
        request.data = QString::fromUtf8(reinterpret_cast<const char*>(data));
        break;
    default:
        return false;
    }

    request.file = findHelpFile(name, settings.fileFolders);
    if (request.file.isEmpty()) {
        qCInfo(zelmohelp::lcHelpTransport, "help file %s is in none of %s", qUtf8Printable(name),
               qUtf8Printable(settings.fileFolders.join(QLatin1String(", "))));
        return false;
    }

    Delivery delivery = zelmohelp::sendRequest(settings.serverName, request,
                                               QDeadlineTimer(settings.answerTimeoutMs), cancel);
    if (delivery != Delivery::NoViewer)
        return delivered(delivery, request);

    const QString viewer = findViewer(settings.viewerFolders);
    if (viewer.isEmpty()) {
        qCInfo(zelmohelp::lcHelpTransport, "no viewer in %s",
               qUtf8Printable(settings.viewerFolders.join(QLatin1String(", "))));
        return false;
    }
    if (!settings.startViewer || !settings.startViewer(viewer, {QStringLiteral("--server"), settings.serverName})) {
        qCInfo(zelmohelp::lcHelpTransport, "the viewer %s could not be started", qUtf8Printable(viewer));
        return false;
    }
    // The new viewer needs a moment before it listens.
    const QDeadlineTimer started(settings.startTimeoutMs);
    do {
        // 50 ms, or less when the wait is cut short.
        if (cancel) {
            if (cancel->wait(50)) return false;
        } else {
            QThread::msleep(50);
        }
        delivery = zelmohelp::sendRequest(settings.serverName, request,
                                          QDeadlineTimer(settings.answerTimeoutMs), cancel);
        if (delivery != Delivery::NoViewer)
            return delivered(delivery, request);
    } while (!started.hasExpired());
    qCInfo(zelmohelp::lcHelpTransport, "the viewer started as %s did not listen under %s within %d ms",
           qUtf8Printable(viewer), qUtf8Printable(settings.serverName), settings.startTimeoutMs);
    return false;
}

} // namespace rtl
