// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/shell.h"

#include "platform/system.h"

#include <QString>
#include <QUrl>

#include <cstring>

namespace rtl {

namespace {

ShellExecuteHandler& handler()
{
    static ShellExecuteHandler h;
    return h;
}

bool defaultShellExecute(QWidget* owner, const char* operation, const std::string& file)
{
    // A null operation is the shell's default verb, which is "open".
    if (operation && std::strcmp(operation, "open") != 0) return false;
    // Only web pages: the address must never start a program or open a
    // local file.
    const QUrl url(QString::fromStdString(file), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
    return sys::openWebPage(owner, url);
}

} // namespace

bool ShellExecuteA(QWidget* owner, const char* operation, const std::string& file,
                   const char* parameters, const char* directory, int showCmd)
{
    if (const ShellExecuteHandler& h = handler())
        return h(owner, operation, file, parameters, directory, showCmd);
    // The browser is a program of its own: parameters, directory and show
    // state have nothing to act on here.
    return defaultShellExecute(owner, operation, file);
}

void setShellExecuteHandler(ShellExecuteHandler h)
{
    handler() = std::move(h);
}

} // namespace rtl
