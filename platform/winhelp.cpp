// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/winhelp.h"

#include "help/helpprotocol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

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

QString findViewer(const QStringList& folders)
{
#ifdef Q_OS_WIN
    const QString program = QStringLiteral("zelmo-help.exe");
#else
    const QString program = QStringLiteral("zelmo-help");
#endif
    for (const QString& folder : folders) {
        if (folder.isEmpty() || QDir::isRelativePath(folder))
            continue;
        const QFileInfo info(QDir(folder).filePath(program));
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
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

bool startDetached(const QString& program, const QStringList& arguments)
{
    // The viewer may outlive us: it gets its own folder as working folder and
    // none of our standard channels, so it keeps no pipe of ours open.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

} // namespace

bool WinHelpA(QWidget* owner, const std::string& file, unsigned command, quintptr data)
{
    // A copy, so that a handler may replace itself while it runs.
    const WinHelpHandler handler = installedHandler();
    if (handler)
        return handler(owner, file, command, data);
    return sendToHelpViewer(defaultHelpViewerSettings(), file, command, data);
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
        const QDir dir(folder);
        if (const QFileInfo exact(dir.filePath(name)); exact.isFile())
            return exact.absoluteFilePath();
        // Sorted, so that of two names differing in case always the same wins.
        const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString& entry : entries) {
            if (entry.compare(name, Qt::CaseInsensitive) == 0)
                return dir.absoluteFilePath(entry);
        }
    }
    return {};
}

HelpViewerSettings defaultHelpViewerSettings()
{
    // applicationDirPath() is empty without an application object, and
    // findHelpFile skips empty folders.
    const QString programDir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    HelpViewerSettings settings;
    settings.fileFolders = {programDir, dataFolder(programDir)};
    settings.viewerFolders = {programDir, QStringLiteral(ZELMO_INSTALL_BINDIR)};
    settings.serverName = zelmohelp::serverName();
    settings.startViewer = startDetached;
    return settings;
}

bool sendToHelpViewer(const HelpViewerSettings& settings, const std::string& file,
                      unsigned command, quintptr data)
{
    using zelmohelp::Delivery;

    zelmohelp::Request request;
    request.command = command;
    const QString name = QString::fromStdString(file);
    switch (command) {
    case HELP_QUIT: {
        // Ends a running viewer; never starts one just to end it.
        const QString found = findHelpFile(name, settings.fileFolders);
        request.file = found.isEmpty() ? name : found;
        const Delivery delivery = zelmohelp::sendRequest(
            settings.serverName, request, QDeadlineTimer(settings.answerTimeoutMs));
        return delivery != Delivery::Refused;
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
    if (request.file.isEmpty())
        return false;

    Delivery delivery = zelmohelp::sendRequest(settings.serverName, request,
                                               QDeadlineTimer(settings.answerTimeoutMs));
    if (delivery != Delivery::NoViewer)
        return delivery == Delivery::Accepted;

    const QString viewer = findViewer(settings.viewerFolders);
    if (viewer.isEmpty() || !settings.startViewer
        || !settings.startViewer(viewer, {QStringLiteral("--server"), settings.serverName}))
        return false;
    // The new viewer needs a moment before it listens.
    const QDeadlineTimer started(settings.startTimeoutMs);
    do {
        QThread::msleep(50);
        delivery = zelmohelp::sendRequest(settings.serverName, request,
                                          QDeadlineTimer(settings.answerTimeoutMs));
        if (delivery != Delivery::NoViewer)
            return delivery == Delivery::Accepted;
    } while (!started.hasExpired());
    return false;
}

} // namespace rtl
