// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the start of the window system needs on every system: a scale factor
// Qt can draw with, and one line of ours, not Qt's abort, when Qt cannot
// start the window system it was given.
#include "platform/display.h"
#include "platform/displaystart.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

Q_LOGGING_CATEGORY(lcDisplay, "zelmo.display", QtWarningMsg)

namespace vcl {

namespace {

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A message Qt gave while the window system started, kept with its context.
struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};

std::mutex startMutex;
bool starting = false;
std::string startProgram;
// What Qt was asked to start, for the one line: "-platform bogus",
// "QT_QPA_PLATFORM=eglfs", "DISPLAY=:0.7" and the like.
std::string startWhat;
std::vector<HeldMessage> held;
QtMessageHandler handlerBefore = nullptr;

void passOn(QtMessageHandler to, const HeldMessage& m)
{
    const QMessageLogContext context(m.file.isEmpty() ? nullptr : m.file.constData(), m.line,
                                     m.function.isEmpty() ? nullptr : m.function.constData(),
                                     m.category.isEmpty() ? nullptr : m.category.constData());
    if (to)
        to(m.type, context, m.text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(m.type, context, m.text)));
}

[[noreturn]] void cannotStart()
{
    std::vector<HeldMessage> messages;
    std::string program, what;
    {
        const std::lock_guard lock(startMutex);
        messages.swap(held);
        program = startProgram;
        what = startWhat;
        starting = false;
        qInstallMessageHandler(handlerBefore);
    }
    // Qt's own words stay to be read under zelmo.display; its advice to
    // reinstall the program would mislead.
    for (const HeldMessage& m : messages)
        qCInfo(lcDisplay).noquote() << "Qt:" << m.text;
    std::fprintf(stderr,
                 "%s: Die grafische Anzeige lässt sich nicht öffnen (%s). "
                 "The graphical display could not be opened (%s).\n",
                 program.c_str(), what.c_str(), what.c_str());
    std::fflush(stderr);
    std::fflush(stdout);
    // Nothing of the half-made Qt application is torn down: that would
    // reach for the window system that is not there.
    std::_Exit(1);
}

void whileStarting(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        {
            const std::lock_guard lock(startMutex);
            held.push_back({type, context.file, context.function, context.category, context.line, message});
        }
        cannotStart();
    }
    // Held back: a start that fails says one line, not Qt's several.
    const std::lock_guard lock(startMutex);
    held.push_back({type, context.file, context.function, context.category, context.line, message});
}

// The value of the last "-name value" or "--name value" among the arguments.
std::string argument(const char* name, int argc, char** argv)
{
    std::string value;
    for (int i = 1; i + 1 < argc; ++i) {
        const char* a = argv[i];
        if (a[0] == '-' && a[1] == '-') ++a;
        if (std::strcmp(a + 1, name) == 0 && a[0] == '-') value = argv[i + 1];
    }
    return value;
}

} // namespace

bool ScaleFactorUsable(const char* program)
{
    const std::string text = env("QT_SCALE_FACTOR");
    if (text.empty()) return true;
    // Read as Qt reads it; what Qt does not read as a number, it ignores.
    bool number = false;
    const double factor = QByteArray(text.c_str()).toDouble(&number);
    if (!number || (std::isfinite(factor) && factor > 0)) return true;
    std::fprintf(stderr,
                 "%s: QT_SCALE_FACTOR=%s ist kein möglicher Maßstab, er muss größer als 0 sein. "
                 "QT_SCALE_FACTOR=%s is not a usable scale factor: it must be greater than 0.\n",
                 program, text.c_str(), text.c_str());
    return false;
}

void GuardDisplayStart(const char* program, int argc, char** argv)
{
    std::string what, platform = argument("platform", argc, argv);
    if (!platform.empty()) {
        what = "-platform " + platform;
    } else {
        platform = env("QT_QPA_PLATFORM");
        if (!platform.empty()) what = "QT_QPA_PLATFORM=" + platform;
    }
    // The X display matters only to X11, the default where it is reached.
    if (platform.empty() || platform.rfind("xcb", 0) == 0) {
        const std::string display = argument("display", argc, argv);
        const std::string x = !display.empty()        ? "-display " + display
                              : !env("DISPLAY").empty() ? "DISPLAY=" + env("DISPLAY")
                                                        : "";
        if (!x.empty()) what += (what.empty() ? "" : ", ") + x;
    }
    if (what.empty()) what = "Qt";
    const std::lock_guard lock(startMutex);
    startProgram = program;
    startWhat = what;
    held.clear();
    if (!starting) handlerBefore = qInstallMessageHandler(whileStarting);
    starting = true;
}

void DisplayStarted()
{
    {
        const std::lock_guard lock(startMutex);
        if (!starting) return;
    }
    // A platform that started without a screen (linuxfb without a frame
    // buffer) would abort at the first window.
    if (!QGuiApplication::primaryScreen()) {
        {
            const std::lock_guard lock(startMutex);
            held.push_back({QtWarningMsg, {}, {}, {}, 0, QStringLiteral("no screen")});
        }
        cannotStart();
    }
    std::vector<HeldMessage> messages;
    QtMessageHandler to = nullptr;
    {
        const std::lock_guard lock(startMutex);
        starting = false;
        qInstallMessageHandler(handlerBefore);
        to = handlerBefore;
        messages.swap(held);
    }
    // The start went well: what Qt said meanwhile goes where it would have.
    for (const HeldMessage& m : messages) passOn(to, m);
}

} // namespace vcl
