// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/unit1.h"

#include "engine/unit4.h"
#include "promo/unit6.h"
#include "tools/unit2.h"
#include "ui/unit3.h"

using namespace vcl;

TForm1* Form1 = nullptr;

TForm1::TForm1()
{
    setCaption("Zelmo 1.1");
    setClientSize(138, 160);
    move(0, 100);
    setBorder(TBorderIcons::systemMenu);
    setFont(uiFont(11));
    setHelpContext(1);
    HelpFile = "zelmo.hlp";

    const QFont font = uiFont(11);
    struct Def {
        TButton** button;
        int top, height;
        const char* caption;
        const char* hint;
        int help;
        void (TForm1::*click)();
    };
    const Def defs[] = {
        {&Button3, 0, 25, "&Addition und Subtraktion", "Übungen zu Addition und Subtraktion", 4,
         &TForm1::Button3Click},
        {&Button4, 25, 25, "&Multiplikation und Division", "Übungen zu Multiplikation und Division", 6,
         &TForm1::Button4Click},
        {&Button6, 50, 25, "&Vermischtes", "Übungen mit allen 4 Grundrechenarten", 7, &TForm1::Button6Click},
        {&Button2, 75, 25, "&Zerlegung in Primfaktoren", "Zerlegung einer Zahl x in die Primfaktoren", 3,
         &TForm1::Button2Click},
        {&Button5, 100, 25, "&Hilfe", "Na was wohl?!", 1, &TForm1::Button5Click},
        {&Button1, 125, 35, "&Ende", "Beendet das Programm", 2, &TForm1::Button1Click},
    };
    // Created in tab order.
    for (const Def& d : defs) {
        auto* b = new TButton(this, 0, d.top, 137, d.height, font, d.caption);
        b->setHint(d.hint);
        b->setHelpContext(d.help);
        b->OnClick = [this, click = d.click] { (this->*click)(); };
        *d.button = b;
    }
    Button1->setFont(uiFont(13));
}

void TForm1::Button3Click()
{
    Unit4::max_terme = 5;
    Unit4::strichrechnung = true;
    Unit4::punktrechnung = false;
    Unit4::optionen_titel = "Optionen zur Übung von Addition und Subtraktion";
    Unit4::uebung_titel = "Übung von Addition und Subtraktion";
    OpenModal(Form3);
}

void TForm1::Button4Click()
{
    Unit4::max_terme = 3;
    Unit4::strichrechnung = false;
    Unit4::punktrechnung = true;
    Unit4::optionen_titel = "Optionen zur Übung von Multiplikation und Division";
    Unit4::uebung_titel = "Übung von Multiplikation und Division";
    OpenModal(Form3);
}

void TForm1::Button6Click()
{
    Unit4::max_terme = 5;
    Unit4::strichrechnung = true;
    Unit4::punktrechnung = true;
    Unit4::optionen_titel = "Optionen zur Übung von gemischten Aufgaben";
    Unit4::uebung_titel = "Übung von gemischten Aufgaben";
    OpenModal(Form3);
}

void TForm1::Button2Click()
{
    OpenModal(Form2);
}

void TForm1::Button5Click()
{
    Application.HelpJump("hilfe_allg");
}

void TForm1::Button1Click()
{
    Application.Terminate();
}

void TForm1::FormCreate()
{
    // Only a start without any parameter shows the panel; "adfree", or any
    // other first parameter, keeps it away.
    if (rtl::ParamCount() > 0) {
        if (rtl::ParamStr(1) == "adfree") werbung_zeigen = false;
    } else {
        werbung_zeigen = true;
    }
}

void TForm1::FormActivate()
{
    if (!werbung_zeigen || !Form6) return;
    Form6->setLeft(Left());
    Form6->setTop(Top() + Height());
    // A panel that is already visible only moves.
    if (!Form6->Visible()) Form6->Show();
}

void TForm1::FormResize()
{
    // A frame that comes after the panel was placed (a window manager slow
    // under load, or one started after the program) makes the main menu
    // taller: the panel keeps hanging from its outer bottom-left corner.
    if (werbung_zeigen && Form6 && Form6->Visible()) Form6->platzieren();
}
