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
bool ChooseDisplay(const char* program);

// Forgets the choice once the Qt application has been made, so that the
// programs we start (the browser) make their own.
void ForgetDisplayChoice();

} // namespace vcl
