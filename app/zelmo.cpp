// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Zelmo: fraction arithmetic practice. Start-up and end of the program.
#include "app/start.h"
#include "engine/unit4.h"
#include "platform/application.h"
#include "platform/display.h"

int main(int argc, char** argv)
{
    rtl::SetCommandLine(argc, argv);
    rtl::Randomize();
    if (!vcl::ChooseDisplay("zelmo", argc, argv)) return 1;
    Application.Initialize(argc, argv);
    vcl::DisplayStarted();
    vcl::EndAtOnceWhenDisplayLost();
    vcl::GiveBackGtkBridgeSetting();
    zelmo_vorbereiten();
    Application.Run();
    Application.Finalize();
    Unit4::uebung_titel.clear();
    Unit4::optionen_titel.clear();
    return 0;
}
