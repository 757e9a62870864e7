// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/unit3.h"

#include "engine/unit4.h"
#include "ui/unit5.h"

using namespace vcl;

// Asks for the number of terms and the largest denominator before an exercise run. FormShow
// refills the term list from the limit in Unit4 and resets both choices. Button1Click replaces
// unusable entries instead of rejecting them and then opens Form5, which reads the texts of the
// two combo boxes directly, so every correction has to be in the boxes before that call. The flags
// strichrechnung and punktrechnung in Unit4 pick the help topic.
TForm3* Form3 = nullptr;

TForm3::TForm3()
{
    setClientSize(312, 152);
    move(196, 188);
    setBorder(TBorderIcons::none);
    const QFont font = uiFont(11);
    setFont(font);
    setHelpContext(4);

    Button1 = new TButton(this, 8, 120, 75, 25, font, "&Starten");
    Button1->setHint("Übung starten");
    Button2 = new TButton(this, 88, 120, 75, 25, font, "&Abbrechen");
    Button2->setHint("Zurück zum Hauptmenü");
    Button3 = new TButton(this, 168, 120, 75, 25, font, "&Hilfe");
    Button3->setHint("Hilfe!!!");
    Label2 = new TLabel(this, 8, 8, 13, uiFont(11, true), "Aus wieviel Termen sollen die Aufgaben bestehen?");
    ComboBox1 = new TComboBox(this, 8, 24, 41, 21, font);
    ComboBox1->setHint("Wählen Sie zwischen 2 - 5 Termen.");
    ComboBox1->setMaxLength(1);
    ComboBox1->Sorted = true;
    Label3 = new TLabel(this, 8, 64, 13, uiFont(11, true), "Wie groß darf der Nenner maximal werden?");
    ComboBox2 = new TComboBox(this, 8, 80, 57, 21, font);
    ComboBox2->setHint("Hiermit können Sie die maximale Größe des Nenners einstellen.");
    ComboBox2->setMaxLength(3);
    // The ascending order matters: Button1Click takes the first entry that is large enough.
    for (const char* n : {"10", "15", "20", "30", "40", "50"}) ComboBox2->Add(n);
    for (TComboBox* c : {ComboBox1, ComboBox2}) c->setHelpContext(4);
    for (TButton* b : {Button1, Button2, Button3}) b->setHelpContext(4);

    // For a screen reader: each question labels its field.
    AccessibleRole = QAccessible::Dialog;
    Label2->setBuddy(ComboBox1);
    Label3->setBuddy(ComboBox2);
    ComboBox1->setAccessibleName("Anzahl der Terme");
    ComboBox2->setAccessibleName("Größter Nenner");

    QWidget::setTabOrder(ComboBox1, ComboBox2);
    QWidget::setTabOrder(ComboBox2, Button1);
    QWidget::setTabOrder(Button1, Button2);
    QWidget::setTabOrder(Button2, Button3);
    ComboBox1->setFocus();

    Button1->OnClick = [this] { Button1Click(); };
    Button2->OnClick = [this] { Button2Click(); };
    Button3->OnClick = [this] { Button3Click(); };
}

void TForm3::FormShow()
{
    setCaption(Unit4::optionen_titel);
    // Without the clearing, a second show would add the entries twice. The list is rebuilt here
    // and not in the constructor because Unit4::max_terme decides whether 4 and 5 are offered.
    ComboBox1->ClearItems();
    ComboBox1->Add("2");
    ComboBox1->Add("3");
    if (Unit4::max_terme == 5) {
        ComboBox1->Add("4");
        ComboBox1->Add("5");
    }
    ComboBox1->setItemIndex(0);
    ComboBox2->setItemIndex(0);
}

void TForm3::Button1Click()
{
    // An empty text is filled first, because the next check reads its first character.
    if (ComboBox1->Text().empty()) ComboBox1->setTextStd("2");
    const auto first = static_cast<unsigned char>(ComboBox1->Text()[0]);
    if (first < '2' || first > '5') ComboBox1->setTextStd("2");
    // With a limit of 3, a typed 4 or 5 becomes 3, while a 0 or 9 has already become 2 above.
    if (Unit4::max_terme == 3 && rtl::StrToInt(ComboBox1->Text()) > 3) ComboBox1->setTextStd("3");

    if (ComboBox2->Text().empty()) ComboBox2->setTextStd("10");
    bool listed = false;
    // Compared as text with the entries, so a typed 12 is not found and becomes 10.
    for (int i = 0; i < ComboBox2->ItemCount(); ++i) listed = listed || ComboBox2->Item(i) == ComboBox2->Text();
    if (!listed) ComboBox2->setTextStd("10");

    const auto terme = static_cast<uint8_t>(rtl::StrToInt(ComboBox1->Text()));
    const uint16_t mindestens = Unit4::potenz(2, terme);
    // Applies only while Unit4::punktrechnung is set. If potenz(2, 5) gives 32, five terms with a
    // maximum of 10 raise it to 40, the first entry not below 32.
    if (rtl::StrToInt(ComboBox2->Text()) < mindestens && Unit4::punktrechnung) {
        // The first list entry that leaves room for a run over every term.
        for (int i = 0; i < ComboBox2->ItemCount(); ++i) {
            if (rtl::StrToInt(ComboBox2->Item(i)) >= mindestens) {
                ComboBox2->setItemIndex(i);
                break;
            }
        }
    }

    // Form5 converts both texts with StrToInt for each new exercise, so they must be numbers by
    // now.
    OpenModal(Form5);
}

void TForm3::Button2Click()
{
    setModalResult(mrOk);
}

void TForm3::Button3Click()
{
    if (Unit4::strichrechnung && !Unit4::punktrechnung)
        Application.HelpJump("vorb_add");
    else if (!Unit4::strichrechnung && Unit4::punktrechnung)
        Application.HelpJump("vorb_mul");
    else if (Unit4::strichrechnung && Unit4::punktrechnung)
        Application.HelpJump("vorb_gem");
}
