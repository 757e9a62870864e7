// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The exercise window: presents one generated exercise after another,
// checks the typed answer, shows the verdict and the solution, and keeps the
// score and the clock.
#pragma once

#include "platform/accessible.h"
#include "platform/forms.h"
#include "ui/unit5_pruefung.h"

class TForm5 : public vcl::TForm {
    Q_OBJECT
public:
    TForm5();

    vcl::TButton* Button1; // "&Ergebnis" / "&Weiter"
    vcl::TButton* Button2; // "&Abbruch"
    vcl::TButton* Button3; // "&Hilfe"
    vcl::TLabel* nenner1;
    vcl::TLabel* nenner2;
    vcl::TLabel* nenner3;
    vcl::TLabel* nenner4;
    vcl::TLabel* nenner5;
    vcl::TLabel* zaehler1;
    vcl::TLabel* zaehler2;
    vcl::TLabel* zaehler3;
    vcl::TLabel* zaehler4;
    vcl::TLabel* zaehler5;
    vcl::TLabel* operation1;
    vcl::TLabel* operation2;
    vcl::TLabel* operation3;
    vcl::TLabel* operation4;
    vcl::TLabel* vorzeichen;
    vcl::TLabel* ganz;
    vcl::TLabel* zaehler;
    vcl::TLabel* nenner;
    vcl::TTimer* Timer1;
    vcl::TStatusBar* StatusBar1;
    vcl::TEdit* Edit1;
    vcl::TEdit* Edit2;
    vcl::TLabel* gleich;
    vcl::TLabel* gleich2;
    vcl::TBevel* linie_edit;
    vcl::TBevel* linie_erg;
    vcl::TBevel* linie1;
    vcl::TBevel* linie2;
    vcl::TBevel* linie3;
    vcl::TBevel* linie4;
    vcl::TBevel* linie5;
    vcl::TLabel* Label1; // the verdict
    // What a screen reader reads for the exercise row and for the solution.
    vcl::TAccessibleText* aufgabe_text;
    vcl::TAccessibleText* loesung_text;
    // The answer fields' names where a screen reader reviews the window.
    vcl::TAccessibleText* zaehler_name;
    vcl::TAccessibleText* nenner_name;
    // Speaks each new exercise and each verdict as they appear.
    vcl::TAnnouncer* ansage;

    void Button2Click();
    void Button3Click();
    void start();
    void FormShow() override;
    void Button1Click();
    void Timer1Timer();
    void Edit1KeyUp(int& key, vcl::TShiftState shift);
    void Edit2KeyUp(int& key, vcl::TShiftState shift);

private:
    void aufgabe_zeigen();
    void ergebnis_pruefen();
    vcl::TLabel* zaehlerLabel(int k) const;
    vcl::TLabel* nennerLabel(int k) const;
    vcl::TBevel* linie(int k) const;
    vcl::TLabel* operationLabel(int k) const;
    std::string aufgabe_als_text() const;
    std::string loesung_als_text() const;
    std::string aufgabe_kompakt() const;
    QRect zeilenteil(const vcl::TAccessibleText* text) const;
    std::string loesung_kompakt() const;
};

extern TForm5* Form5;
