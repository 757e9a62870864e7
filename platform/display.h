// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Which window system a program of ours draws on, chosen before the Qt
// application exists: Qt itself would abort without a display, and given
// both a Wayland and an X display it would pick Wayland, where windows
// cannot keep their places.
#pragma once

namespace vcl {

// Picks X11 where an X display can be reached, else Wayland (with one note
// on stderr that window positions cannot be kept there). A choice the user
// made in QT_QPA_PLATFORM stands. When no display can be reached, prints one
// line naming `program` on stderr and returns false; the caller then ends
// with status 1 before making its Qt application.
// The choice goes to the Qt application as "-platform <name>" in front of
// the program's own arguments: argc and argv are replaced by a copy that
// lives as long as the program. The environment stays untouched, so the
// programs we start (the browser, the help viewer) make their own choice;
// only GTK's bridge to assistive technology is kept away (NO_AT_BRIDGE=1)
// until GiveBackGtkBridgeSetting, so that a GTK platform theme, which starts
// GTK, does not register the program a second time.
// A QT_SCALE_FACTOR of zero or below is refused the same way (one line,
// false). From a true answer until DisplayStarted, a window system that Qt
// cannot start (an unknown -platform, a -display that cannot be reached, a
// frame buffer that is not there) ends the program with one line naming
// `program` on stderr and status 1 instead of Qt's abort; what else Qt says
// meanwhile is held back until then.
bool ChooseDisplay(const char* program, int& argc, char**& argv);

// Right after the Qt application has been made: the window system has
// started and has a screen, else the program ends as ChooseDisplay says.
void DisplayStarted();

// Once the Qt application has been made: NO_AT_BRIDGE as it was before.
void GiveBackGtkBridgeSetting();

// Once the Qt application runs: when the window system's connection breaks
// (the X server or compositor ended, the session logged out), Qt prints one
// line and calls exit(). The program then ends at once with that status,
// instead of tearing down windows, fonts and the application object whose
// display is gone, which crashes.
void EndAtOnceWhenDisplayLost();

} // namespace vcl
