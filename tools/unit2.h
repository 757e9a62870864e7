// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The prime factorisation window: a number from 2 to 999 and its prime factors.
#pragma once

#include <cstdint>
#include <string>

#include "platform/accessible.h"
#include "platform/forms.h"

class TForm2 : public vcl::TForm {
    Q_OBJECT
public:
    TForm2();

    vcl::TLabel* Label1;
    vcl::TEdit* Edit1;
    vcl::TButton* Button2; // "&Zerlegen"
    vcl::TLabel* Label2;
    vcl::TLabel* Label3; // the result
    // Speaks each result as it appears.
    vcl::TAnnouncer* ansage;
    vcl::TButton* Button1; // "&Zurück"
    vcl::TButton* Button3; // "&Hilfe"

    void testen();
    // Fits the result into the window: the longest factorisations, of 512
    // and 768, are drawn a little smaller where they would run past its
    // right edge.
    void ergebnis_einpassen();
    // Prime factors of 2..999 in ascending order, joined by " x ".
    std::string wandeln(int64_t zahl);

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Edit1KeyUp(int& key, vcl::TShiftState shift);
};

extern TForm2* Form2;
