// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/start.h"

#include "app/unit1.h"
#include "engine/unit4.h"
#include "platform/accessible.h"
#include "platform/application.h"
#include "promo/unit6.h"
#include "tools/unit2.h"
#include "ui/unit3.h"
#include "ui/unit5.h"

void zelmo_vorbereiten()
{
    Application.Title = "Vadivaduvevud";
    Application.HelpFile = "Zelmo.hlp";
    Unit4::primzahlen_berechnen();
    Unit4::rechenzeichen_setzen();
    vcl::installAccessibility();
    // The first window created is the main window; creating it reads the
    // command line.
    Application.CreateForm(Form1);
    Application.CreateForm(Form2);
    Application.CreateForm(Form3);
    Application.CreateForm(Form5);
    Application.CreateForm(Form6);
    // The panel hangs from the main menu, and once closed the menu shows it
    // no more.
    Form6->Hauptfenster = Form1;
    Form6->OnGeschlossen = [] { Form1->werbung_zeigen = false; };
}
