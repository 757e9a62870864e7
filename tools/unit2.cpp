// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/unit2.h"

#include "engine/unit4.h"

using namespace vcl;

// Takes the number typed in Edit1, splits it into prime factors and shows them in Label3, fitted
// to the window and announced for a screen reader. Button2 and the Return key in Edit1 both lead
// to testen, which checks the range, lets wandeln build the text and sets it as the caption. Only
// then may ergebnis_einpassen run, since it measures the label's width.
TForm2* Form2 = nullptr;

TForm2::TForm2()
{
    setCaption("Zerlegung in Primfaktoren");
    setClientSize(262, 99);
    move(225, 176);
    setBorder(TBorderIcons::none);
    setFont(uiFont(11));
    setHelpContext(3);
    HelpFile = "zelmo.hlp";

    const QFont big = uiFont(13);
    const QFont small = uiFont(11);
    Label1 = new TLabel(this, 56, 10, 16, big, "Zahl:");
    Edit1 = new TEdit(this, 96, 8, 41, 21, big);
    Edit1->setMaxLength(4);
    Edit1->setHint("Hier die zu zerlegende Zahl eingeben");
    Button2 = new TButton(this, 152, 8, 75, 21, small, "&Zerlegen");
    Button2->setHint("Starte die Zerlegung");
    Button2->setHelpContext(3);
    Label2 = new TLabel(this, 8, 32, 16, big, "Primfaktoren:");
    Label3 = new TLabel(this, 96, 32, 16, big);
    Button1 = new TButton(this, 8, 64, 75, 25, small, "&Zurück");
    Button1->setHint("Zurück zum Hauptmenü");
    Button1->setHelpContext(3);
    Button3 = new TButton(this, 88, 64, 75, 25, small, "&Hilfe");
    Button3->setHint("Tu es einfach!");
    Button3->setHelpContext(3);

    AccessibleRole = QAccessible::Dialog;
    Edit1->setAccessibleName("Zahl");
    Label1->setFocusControl(Edit1);
    Label3->setAccessibleDescription("Primfaktoren");
    ansage = new TAnnouncer(this);

    QWidget::setTabOrder(Edit1, Button1);
    QWidget::setTabOrder(Button1, Button2);
    QWidget::setTabOrder(Button2, Button3);
    Edit1->setFocus();

    Button1->OnClick = [this] { Button1Click(); };
    Button2->OnClick = [this] { Button2Click(); };
    Button3->OnClick = [this] { Button3Click(); };
    Edit1->OnKeyUp = [this](int& key, TShiftState shift) { Edit1KeyUp(key, shift); };
}

void TForm2::testen()
{
    // Text that is not a number raises the conversion error, which the
    // application's error box reports.
    const int32_t zahl = rtl::StrToInt(Edit1->Text());
    // wandeln relies on this check: 0 stays 0 however often it is divided, so its loop would never
    // end, and no prime divides 1. The field's four characters alone would still let 1000 to 9999
    // through.
    if (zahl <= 1 || zahl >= 1000) {
        Application.MessageBox("Zahl x muß im Bereich 1 < x < 1000 liegen.", "Hinweis...", MB_OK);
        return;
    }
    const std::string faktoren = wandeln(zahl);
    // Read out as a product, "2 mal 2 mal 3", rather than letters.
    QString gesprochen = toQ(faktoren);
    // replace changes gesprochen itself, so the announcement below says "mal" too, while faktoren
    // keeps its " x " for the caption and the braille text.
    Label3->setAccessibleName(gesprochen.replace(QStringLiteral(" x "), QStringLiteral(" mal ")));
    Label3->setCaption(faktoren);
    ergebnis_einpassen();
    // In braille as the window writes it, with the number: "60 = 2 x 2 x 3 x 5".
    ansage->Announce("Primfaktoren: " + toStd(gesprochen), rtl::IntToStr(zahl) + " = " + faktoren);
}

void TForm2::ergebnis_einpassen()
{
    // The right margin as wide as the left one before "Primfaktoren:".
    const int rechts = ClientWidth() - Label2->Left();
    int hoehe = 13;
    // Starts again from the full size, because a longer result before this one may have left a
    // smaller font. The loop goes down one step at a time, to 8 at the least.
    Label3->setFont(uiFont(hoehe));
    while (Label3->Left() + Label3->Width() > rechts && hoehe > 8) Label3->setFont(uiFont(--hoehe));
}

std::string TForm2::wandeln(int64_t zahl)
{
    std::string text;
    int i = 1;
    do {
        const int64_t p = Unit4::primzahlen[i];
        // A prime that divides is tried again before the next one, so factors repeat: 12 becomes 6
        // and 3 by the prime 2, then 1 by the prime 3, and text holds "2 x 2 x 3 x ".
        if (zahl % p == 0) {
            zahl /= p;
            text += rtl::IntToStr(p) + " x ";
        } else {
            ++i;
        }
    } while (zahl != 1);
    // Drops the " x " left after the last factor.
    return text.substr(0, text.size() - 3);
}

void TForm2::Button1Click()
{
    setModalResult(mrOk);
}

void TForm2::Button2Click()
{
    testen();
}

void TForm2::Button3Click()
{
    Application.HelpJump("Primfaktoren");
}

void TForm2::Edit1KeyUp(int& key, TShiftState)
{
    if (key == VK_RETURN) testen();
}
