// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A web page in the user's browser, the same way on every system: Qt's
// desktop services hand the address to the system's own opener (on Linux
// the desktop's, started directly with the address as one argument, never
// through a command interpreter; on Windows the shell's ShellExecuteW).
// Going through Qt keeps its URL handlers, the tests' seam.
#include "platform/system.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcSystem, "zelmo.system", QtWarningMsg)

namespace sys {

bool openWebPage(QWidget*, const QUrl& url)
{
    if (QDesktopServices::openUrl(url)) return true;
    qCInfo(lcSystem, "no browser took %s", qUtf8Printable(url.toString()));
    return false;
}

} // namespace sys
