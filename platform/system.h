// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the program asks of the operating system itself. Each system answers
// in its own folder: platform/posix/ and platform/win/.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QObject;
class QUrl;
class QWidget;

namespace sys {

// The program's command line as the system started it, the program's name
// first, each argument in UTF-8. Needs no Qt.
std::vector<std::string> processArguments();

// What the system appends to a program's name: "" or ".exe".
extern const char* const kExecutableSuffix;

// The families of the windows' font in the order they are tried: the first
// one installed is used.
std::vector<std::string> uiFontFamilies();

// Opens a web page in the user's browser (platform/webpage.cpp, the same on
// every system). The address has been checked.
bool openWebPage(QWidget* owner, const QUrl& url);

// Lets the system's requests to end the program call `end` on the thread of
// `app`'s event loop: on Linux the signals SIGTERM, SIGINT and SIGHUP, on
// Windows the end of the session, a request to close (as taskkill sends it)
// and the console's Ctrl+C and close. Called again for every run.
void listenForEndRequests(QObject* app, std::function<void()> end);

// After the end such a request does to the program what it does to any.
void stopListeningForEndRequests();

// Something another thread raises to cut a wait short, such as a help
// request under way at the end of the run.
class Cancel {
public:
    Cancel();
    ~Cancel();
    Cancel(const Cancel&) = delete;
    Cancel& operator=(const Cancel&) = delete;

    // Makes what the system waits on; false when the system has nothing
    // left to make it with. Until then a wait is never cut short.
    bool open();
    // Cuts every wait short until cleared.
    void raise();
    void clear();
    // Waits up to `ms` milliseconds; true when raised.
    bool wait(int ms) const;
    // What the system waits on: a readable descriptor on POSIX, an event
    // handle on Windows.
    std::intptr_t handle() const;

private:
    std::intptr_t handles_[2] = {-1, -1};
};

} // namespace sys
