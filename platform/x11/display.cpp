// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/display.h"

#include "platform/displaystart.h"
#include "platform/posix/wayland.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace vcl {

namespace {

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Connecting is the only sure test: the server may be gone, or refuse us.
bool x11Reachable()
{
    if (env("DISPLAY").empty()) return false;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool ok = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return ok;
}

// QT_QPA_PLATFORM may name one plugin or a list to try in turn, each with
// options after a colon. Only X11 and Wayland need a display server; any
// other plugin (offscreen, vnc, ...) is left to Qt.
bool forcedPlatformReachable(const std::string& list)
{
    std::size_t from = 0;
    while (from <= list.size()) {
        std::size_t to = list.find(';', from);
        if (to == std::string::npos) to = list.size();
        const std::string entry = list.substr(from, to - from);
        const std::string plugin = entry.substr(0, entry.find(':'));
        if (plugin == "xcb") {
            if (x11Reachable()) return true;
        } else if (plugin.rfind("wayland", 0) == 0) {
            if (posix::waylandReachable()) return true;
        } else if (!plugin.empty()) {
            return true;
        }
        from = to + 1;
    }
    return false;
}

void noDisplay(const char* program)
{
    std::string tried;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const std::string v = env(name);
        if (v.empty()) continue;
        tried += (tried.empty() ? " (" : ", ") + std::string(name) + "=" + v;
    }
    if (!tried.empty()) tried += ")";
    std::fprintf(stderr,
                 "%s: Keine grafische Anzeige erreichbar%s. No graphical display could be reached%s.\n",
                 program, tried.c_str(), tried.c_str());
}

// Qt speaks to assistive technology itself. A platform theme that draws
// through GTK starts GTK, whose own bridge would register the program a
// second time, as an application without windows; that bridge stays away
// while the Qt application is made. What the setting was before is given
// back to the programs we start.
bool bridgeKeptAway = false;
bool bridgeWasSet = false;
std::string bridgeBefore;

void keepGtkBridgeAway()
{
    if (bridgeKeptAway) return;
    bridgeWasSet = std::getenv("NO_AT_BRIDGE") != nullptr;
    bridgeBefore = env("NO_AT_BRIDGE");
    setenv("NO_AT_BRIDGE", "1", 1);
    bridgeKeptAway = true;
}

// Puts "-platform <name>" after the program's name. The copy lives as long
// as the program: Qt keeps the pointers it is given.
void passPlatform(const char* name, int& argc, char**& argv)
{
    static std::vector<std::string> texts;
    static std::vector<char*> pointers;
    texts.assign({argc > 0 ? argv[0] : "", "-platform", name});
    for (int i = 1; i < argc; ++i) texts.emplace_back(argv[i]);
    pointers.clear();
    for (std::string& t : texts) pointers.push_back(t.data());
    pointers.push_back(nullptr);
    argc = static_cast<int>(texts.size());
    argv = pointers.data();
}

// Set when Qt says that its connection to the display broke.
bool displayLost = false;

extern "C" void endIfDisplayLost()
{
    // Other ends (a normal one, --version) go on as usual.
    if (!displayLost || !QCoreApplication::instance()) return;
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);
}

bool chooseWindowSystem(const char* program, int& argc, char**& argv)
{
    keepGtkBridgeAway();
    const std::string forced = env("QT_QPA_PLATFORM");
    if (!forced.empty()) {
        if (forcedPlatformReachable(forced)) return true;
        noDisplay(program);
        return false;
    }
    if (x11Reachable()) {
        passPlatform("xcb", argc, argv);
        return true;
    }
    if (posix::waylandReachable()) {
        passPlatform("wayland", argc, argv);
        std::fprintf(stderr,
                     "%s: Nur Wayland ohne X11: die Fenster stehen dort, wo der Compositor sie hinsetzt. "
                     "Wayland only, without X11: window positions cannot be kept.\n",
                     program);
        return true;
    }
    noDisplay(program);
    return false;
}

} // namespace

bool ChooseDisplay(const char* program, int& argc, char**& argv)
{
    if (!ScaleFactorUsable(program)) return false;
    // The arguments as the user gave them name what could not be started.
    const int givenArgc = argc;
    char** const givenArgv = argv;
    if (!chooseWindowSystem(program, argc, argv)) return false;
    GuardDisplayStart(program, givenArgc, givenArgv);
    return true;
}

namespace {

QtMessageHandler earlierHandler = nullptr;

bool x11Gone()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 && x11->connection() && xcb_connection_has_error(x11->connection()) != 0;
}

// Between the broken connection and Qt's end, whatever still reaches for
// the display complains (icons, shared memory, requests): the one line
// that says what happened is enough.
void quietWhenGone(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Qt's words before it ends the program, for X11 and Wayland alike.
    const bool broke = message.startsWith(QLatin1String("The X11 connection broke")) ||
                       message.startsWith(QLatin1String("The Wayland connection broke"));
    if (broke) displayLost = true;
    if (type != QtFatalMsg && !broke && (displayLost || x11Gone())) return;
    if (earlierHandler)
        earlierHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

void EndAtOnceWhenDisplayLost()
{
    static bool registered = false;
    if (registered) return;
    registered = true;
    std::atexit(endIfDisplayLost);
    earlierHandler = qInstallMessageHandler(quietWhenGone);
}

void GiveBackGtkBridgeSetting()
{
    if (!bridgeKeptAway) return;
    if (bridgeWasSet)
        setenv("NO_AT_BRIDGE", bridgeBefore.c_str(), 1);
    else
        unsetenv("NO_AT_BRIDGE");
    bridgeKeptAway = false;
}

} // namespace vcl
