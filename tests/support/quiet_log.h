// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Window tests run on the offscreen platform, which cannot stack windows and
// says so on every raise; those complaints are noise in the test output.
#pragma once

#include <QtGlobal>
#include <QString>

#include <cstdio>
#include <cstdlib>

inline void quietOffscreenLog()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
        if (msg.contains(QLatin1String("This plugin does not support"))) return;
        // Pasted text in scripts that no installed font shapes.
        if (msg.contains(QLatin1String("OpenType support missing"))) return;
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, ctx, msg)));
        if (type == QtFatalMsg) std::abort();
    });
}
