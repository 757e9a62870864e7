// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The options dialog: how many terms an exercise has and how large a
// denominator may get. Its two combo boxes carry the checked choices to the
// exercise window.
#pragma once

#include "platform/forms.h"

class TForm3 : public vcl::TForm {
    Q_OBJECT
public:
    TForm3();

    vcl::TButton* Button1; // "&Starten"
    vcl::TButton* Button2; // "&Abbrechen"
    vcl::TButton* Button3; // "&Hilfe"
    vcl::TLabel* Label2;
    vcl::TComboBox* ComboBox1; // term count
    vcl::TLabel* Label3;
    vcl::TComboBox* ComboBox2; // largest denominator

    void FormShow() override;
    void Button1Click();
    void Button2Click();
    void Button3Click();
};

extern TForm3* Form3;
