// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the accessible objects (platform/accessible_objects.cpp) and the
// interfaces Qt is given for them (platform/accessible.cpp) share.
#pragma once

#include <QAccessible>

#include <vector>

class QObject;

namespace vcl {

class TAnnouncer;

// Every announcer of the program, in the order they were made: they are
// children of the application object as assistive technology sees it.
std::vector<TAnnouncer*>& announcers();

// Tells assistive technology of a change to the object.
void send(QObject* object, QAccessible::Event type);

// Gives an object a new identity for assistive technology (see accessible.cpp).
void renew(QObject* object);

} // namespace vcl
