// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The part of the choice of window system that every system shares, for the
// rooms' ChooseDisplay (platform/display.h).
#pragma once

namespace vcl {

// False, with one line naming `program` on stderr, when QT_SCALE_FACTOR is
// a number Qt would take but cannot draw with: zero, negative or not finite.
bool ScaleFactorUsable(const char* program);

// From here until DisplayStarted, a Qt application that cannot start its
// window system ends the program with one line naming `program` on stderr
// and status 1. `argc` and `argv` are the arguments the Qt application gets.
void GuardDisplayStart(const char* program, int argc, char** argv);

} // namespace vcl
