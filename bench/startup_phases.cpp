// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where start-up time goes: the program's own start-up, step by step, with
// the time each step takes, on the display the environment names. Ends once
// the main menu is on the screen. Run it beside bench/startup.sh's figures:
//
//     startup_phases [adfree]
#include <QApplication>
#include <QWindow>

#include <chrono>
#include <cstdio>

#include "app/unit1.h"
#include "engine/unit4.h"
#include "platform/application.h"
#include "promo/unit6.h"
#include "tools/unit2.h"
#include "ui/unit3.h"
#include "ui/unit5.h"

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point letzter = Clock::now();

void schritt(const char* name)
{
    const auto jetzt = Clock::now();
    std::printf("%-34s %8.2f ms\n", name, std::chrono::duration<double, std::milli>(jetzt - letzter).count());
    letzter = jetzt;
}

} // namespace

int main(int argc, char** argv)
{
    schritt("entry to main");
    rtl::SetCommandLine(argc, argv);
    rtl::Randomize();
    QApplication app(argc, argv);
    schritt("application object");
    Application.Initialize(argc, argv);
    schritt("style and window font");
    Application.Title = "Vadivaduvevud";
    Application.HelpFile = "Zelmo.hlp";
    Unit4::primzahlen_berechnen();
    Unit4::rechenzeichen_setzen();
    schritt("tables");
    Application.CreateForm(Form1);
    schritt("main menu created");
    Application.CreateForm(Form2);
    schritt("factorisation window created");
    Application.CreateForm(Form3);
    schritt("options dialog created");
    Application.CreateForm(Form5);
    schritt("exercise window created");
    Application.CreateForm(Form6);
    Form6->Hauptfenster = Form1;
    Form6->OnGeschlossen = [] { Form1->werbung_zeigen = false; };
    schritt("promotion panel created");
    Form1->Show();
    schritt("main menu shown");
    while (!Form1->windowHandle() || !Form1->windowHandle()->isExposed()) QApplication::processEvents();
    schritt("main menu on the screen");
    if (Form6->Visible()) {
        while (!Form6->windowHandle()->isExposed()) QApplication::processEvents();
        schritt("promotion panel on the screen");
    }
    Application.Finalize();
    return 0;
}
