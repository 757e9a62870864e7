// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main menu: three drills, the prime factorisation tool, help and exit.
#pragma once

#include "platform/forms.h"

class TForm1 : public vcl::TForm {
    Q_OBJECT
public:
    TForm1();

    vcl::TButton* Button3; // "&Addition und Subtraktion"
    vcl::TButton* Button4; // "&Multiplikation und Division"
    vcl::TButton* Button6; // "&Vermischtes"
    vcl::TButton* Button2; // "&Zerlegung in Primfaktoren"
    vcl::TButton* Button5; // "&Hilfe"
    vcl::TButton* Button1; // "&Ende"

    // The activation shows the promotion panel while this is set.
    bool werbung_zeigen = false;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void FormCreate() override;
    void FormActivate() override;
    void FormResize() override;
};

extern TForm1* Form1;
