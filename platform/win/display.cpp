// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Windows has one window system, always there for a program the user starts;
// a platform asked for with -platform or QT_QPA_PLATFORM is Qt's to load.
#include "platform/display.h"

#include "platform/displaystart.h"

namespace vcl {

bool ChooseDisplay(const char* program, int& argc, char**& argv)
{
    if (!ScaleFactorUsable(program)) return false;
    GuardDisplayStart(program, argc, argv);
    return true;
}

void GiveBackGtkBridgeSetting()
{
    // Nothing was kept away: Windows has no GTK bridge to speak of.
}

void EndAtOnceWhenDisplayLost()
{
    // The desktop of a Windows session does not go away under a program.
}

} // namespace vcl
