// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The signals that ask a program to end: from the session or the system
// (SIGTERM), the terminal (SIGINT) or a terminal gone (SIGHUP). The handler
// only writes a byte into a pipe, which is safe in a signal handler; the
// event loop reads it and ends the program as "&Ende" does.
#include "platform/system.h"

#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace sys {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
int signalPipe[2] = {-1, -1};
std::function<void()> endCall;

extern "C" void endSignalHandler(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

// What each signal did before we took it over, restored at the end.
struct sigaction earlierActions[std::size(kEndSignals)];
bool listening = false;

} // namespace

// Each application object reads the pipe; the handlers are set again for
// every run, as the end of a run sets them back.
void listenForEndRequests(QObject* app, std::function<void()> end)
{
    endCall = std::move(end);
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    if (!app->findChild<QSocketNotifier*>(QStringLiteral("zelmo_end_signals"), Qt::FindDirectChildrenOnly)) {
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, app);
        notifier->setObjectName(QStringLiteral("zelmo_end_signals"));
        QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
            char buffer[16];
            while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
            }
            if (endCall) endCall();
        });
    }
    if (listening) return;
    listening = true;
    struct sigaction action {};
    action.sa_handler = endSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
        ::sigaction(kEndSignals[i], nullptr, &earlierActions[i]);
        // A signal the starter chose to ignore stays ignored: started with
        // nohup, the program outlives its terminal.
        if (earlierActions[i].sa_handler == SIG_IGN) continue;
        ::sigaction(kEndSignals[i], &action, nullptr);
    }
}

void stopListeningForEndRequests()
{
    // After the end a signal does what it did before the program took it.
    if (!listening) return;
    listening = false;
    for (std::size_t i = 0; i < std::size(kEndSignals); ++i) ::sigaction(kEndSignals[i], &earlierActions[i], nullptr);
    // Signals that came while the run was ending were for that run: a later
    // run in the same process (tests make them) must not end at its start.
    char buffer[16];
    while (signalPipe[0] >= 0 && ::read(signalPipe[0], buffer, sizeof buffer) > 0) {
    }
}

} // namespace sys
