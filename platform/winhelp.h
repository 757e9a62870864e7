// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The help engine as the program sees it: requests by file name and command,
// carried out by our own help viewer, zelmo-help, in a process of its own.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <string>

class QWidget;

namespace sys {
class Cancel;
}

namespace rtl {

// Command numbers of help requests.
inline constexpr unsigned HELP_CONTEXT = 1;   // data: the context number
inline constexpr unsigned HELP_QUIT = 2;      // data: 0
inline constexpr unsigned HELP_CONTENTS = 3;  // data: 0
inline constexpr unsigned HELP_COMMAND = 258; // data: pointer to a NUL-terminated
                                              // UTF-8 command, e.g. JumpID("","vorb_add")

// Sends one help request for the help file `file` (a name without folder,
// letter case ignored). Never shows a message and never waits for the
// viewer: the request goes out on a thread of its own, and true means that
// it is on its way. HELP_QUIT, sent at the end, waits at most half a second
// for what is still on its way, then gives it up; in a run that asked for no
// help it sends nothing.
bool WinHelpA(QWidget* owner, const std::string& file, unsigned command, quintptr data);

// While one lives, the requests sent on this thread travel as one: each
// after the first goes to the viewer only when it accepted the one before.
// So a topic is jumped to only when its file's contents opened, also
// though the answer comes after the requests were made.
class HelpRequestChain {
public:
    HelpRequestChain();
    ~HelpRequestChain();
    HelpRequestChain(const HelpRequestChain&) = delete;
    HelpRequestChain& operator=(const HelpRequestChain&) = delete;
};

using WinHelpHandler =
    std::function<bool(QWidget* owner, const std::string& file, unsigned command, quintptr data)>;

// Puts a handler in place of the viewer, for tests; an empty one brings the
// viewer back.
void setWinHelpHandler(WinHelpHandler handler);

// The path of the file called `name` in the first folder that holds one,
// letter case ignored; empty when there is none. A name with a folder part
// and relative folders are refused, so the working folder never counts.
QString findHelpFile(const QString& name, const QStringList& folders);

// Where and how the default handler reaches the viewer.
struct HelpViewerSettings {
    QStringList fileFolders;   // searched for the help file, in order
    QStringList viewerFolders; // searched for zelmo-help, in order
    QString serverName;        // the viewer's local socket
    // For a viewer just started to take requests. A busy machine, or a virus
    // scanner that checks the viewer at its first start, can take seconds;
    // the wait is on the help thread, never on the windows', and a viewer
    // given up on would start without the page it was started for.
    int startTimeoutMs = 20000;
    int answerTimeoutMs = 3000;
    // Starts the viewer without waiting for it; false when it cannot start.
    std::function<bool(const QString& program, const QStringList& arguments)> startViewer;
};

// The program's folder first, then the installed folders.
HelpViewerSettings defaultHelpViewerSettings();

// What the default handler does, with the settings given: finds the file,
// starts the viewer if none runs (never for HELP_QUIT) and sends the request.
// Waits for the viewer's answer, up to the settings' limits, or until
// `cancel` (when given) is raised.
bool sendToHelpViewer(const HelpViewerSettings& settings, const std::string& file,
                      unsigned command, quintptr data, const sys::Cancel* cancel = nullptr);

// The same without waiting: the request goes to sendToHelpViewer on the help
// thread, after those before it. False only when it cannot be sent at all
// (no such help file, an unknown command); see WinHelpA for HELP_QUIT.
bool postToHelpViewer(const HelpViewerSettings& settings, const std::string& file,
                      unsigned command, quintptr data);

} // namespace rtl
