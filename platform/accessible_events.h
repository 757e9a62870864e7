// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the accessible objects (platform/accessible_objects.cpp) and the
// interfaces Qt is given for them (platform/accessible.cpp) share.
#pragma once

#include <QAccessible>

#include <string>
#include <vector>

class QObject;
class QWidget;

namespace vcl {

class TAnnouncer;

// Every announcer of the program, in the order they were made: they are
// children of the application object as assistive technology sees it.
std::vector<TAnnouncer*>& announcers();

// Tells assistive technology of a change to the object.
void send(QObject* object, QAccessible::Event type);

// Hands an announcement of the window's to the system's own road to screen
// readers, beside the updates sent for its notification (the room of each
// system: platform/posix/announce.cpp, platform/win/announce.cpp).
void announceToSystem(QWidget* window, const std::string& text);

// Gives an object a new identity for assistive technology (see accessible.cpp).
void renew(QObject* object);

} // namespace vcl
