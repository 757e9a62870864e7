// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/unit5.h"

#include <algorithm>

#include "engine/unit4.h"
#include "ui/unit3.h"

using namespace vcl;

// Runs the exercises: start alternates between aufgabe_zeigen, which has Unit4 generate an
// exercise and lays out its row, and ergebnis_pruefen, which judges the answer and uncovers the
// solution. The flag Unit5::wartet_auf_ergebnis holds which of the two comes next, and Unit5 also
// keeps the score counters. The solution is already filled in but hidden while the user is
// thinking. The texts for screen reader and braille are read back from the labels and depend on
// which of them are visible, so labels must be set and shown before anything is announced.
TForm5* Form5 = nullptr;

namespace {

// The first pixel to the right of the widget: at 16 with a width of 26 it gives 42. Adding a gap
// to it gives the left edge of the next widget in the row.
int rightEdge(const QWidget* w)
{
    return w->x() + w->width();
}

const QColor kRichtigFarbe(0, 128, 0);
const QColor kFalschFarbe(255, 0, 0);

// An operator sign as it is said.
std::string zeichen_als_wort(const std::string& zeichen)
{
    if (zeichen == "+") return "plus";
    if (zeichen == "-") return "minus";
    if (zeichen == "*") return "mal";
    if (zeichen == "/") return "geteilt durch";
    // A sign without a word is passed on as it stands.
    return zeichen;
}

} // namespace

TForm5::TForm5()
{
    setCaption("Übung zur Addition und Subtraktion");
    setClientSize(626, 174);
    move(112, 193);
    setBorder(TBorderIcons::none);
    const QFont font = uiFont(14);
    const QFont big = uiFont(20);
    const QFont bigBold = uiFont(20, true);
    setFont(font);
    setHelpContext(5);

    Button1 = new TButton(this, 10, 108, 92, 31, font, "&Ergebnis");
    Button1->setHint("Weiter mit der nächsten Aktion");
    Button2 = new TButton(this, 108, 108, 93, 31, font, "&Abbruch");
    Button2->setHint("Beendet die Übung.");
    Button3 = new TButton(this, 207, 108, 92, 31, font, "&Hilfe");
    Button3->setHint("Hilf dir selbst, dann hilft dir Gott!");

    // Starting positions only: aufgabe_zeigen moves each term in use according to the real width
    // of its digits.
    const int termLeft[] = {20, 89, 158, 226, 295};
    const int linieWidth[] = {26, 30, 30, 31, 31};
    // Addresses of the members, not their values, so that the loops below can store the new
    // widgets in the members themselves.
    TLabel** nennerRefs[] = {&nenner1, &nenner2, &nenner3, &nenner4, &nenner5};
    TLabel** zaehlerRefs[] = {&zaehler1, &zaehler2, &zaehler3, &zaehler4, &zaehler5};
    TBevel** linieRefs[] = {&linie1, &linie2, &linie3, &linie4, &linie5};
    TLabel** operationRefs[] = {&operation1, &operation2, &operation3, &operation4};
    for (int i = 0; i < 5; ++i) *nennerRefs[i] = new TLabel(this, termLeft[i], 59, 16, font, "456");
    for (int i = 0; i < 5; ++i) *zaehlerRefs[i] = new TLabel(this, termLeft[i], 20, 16, font, "123");
    const int operationLeft[] = {59, 128, 197, 266};
    for (int i = 0; i < 4; ++i) *operationRefs[i] = new TLabel(this, operationLeft[i], 39, 16, font, "+");

    vorzeichen = new TLabel(this, 473, 39, 25, bigBold, "-");
    ganz = new TLabel(this, 482, 39, 25, bigBold, "1234");
    zaehler = new TLabel(this, 542, 20, 25, big, "zaehler");
    nenner = new TLabel(this, 542, 59, 25, big, "nenner");

    Timer1 = new TTimer(this, 1000, true);
    Timer1->OnTimer = [this] { Timer1Timer(); };

    StatusBar1 = new TStatusBar(this, 19, font);
    StatusBar1->setHint("Informationen für den Benutzer");
    // Later calls address the panels by the order in which they are added here: 0 is the score, 1
    // the state, 2 the last verdict and 3 the clock.
    StatusBar1->addPanel("Statistik", 110, Qt::AlignHCenter);
    StatusBar1->addPanel("Status", 110, Qt::AlignHCenter);
    StatusBar1->addPanel("", 50, Qt::AlignLeft);
    StatusBar1->addPanel("Uhrzeit", 50, Qt::AlignRight);

    Edit1 = new TEdit(this, 384, 20, 41, 24, font);
    Edit1->setHint("Zähler des Ergebnis");
    Edit2 = new TEdit(this, 384, 59, 41, 24, font);
    Edit2->setHint("Nenner des Ergebnis");

    gleich = new TLabel(this, 354, 39, 25, bigBold, "=");
    gleich2 = new TLabel(this, 443, 39, 25, bigBold, "=");
    linie_edit = new TBevel(this, 374, 49, 62, 3, TBevel::bsBottomLine);
    linie_erg = new TBevel(this, 542, 49, 60, 3, TBevel::bsTopLine);
    linie_erg->Hide();
    for (int i = 0; i < 5; ++i)
        *linieRefs[i] = new TBevel(this, termLeft[i], 49, linieWidth[i], 3, TBevel::bsBottomLine);
    linie3->Hide();
    linie4->Hide();
    linie5->Hide();

    Label1 = new TLabel(this, 315, 108, 32, uiFont(27), "RICHTIG");

    // For a screen reader: the row of fractions and the mixed-number
    // solution each read as one text; the verdict label reads itself. A
    // frame, not a dialog: screen readers look for a status bar in frames
    // only, and the announcer speaks each exercise as it appears. Reviewed
    // line by line, the row reads as an equation: "5 Halbe minus 1 Drittel =
    // 2 und 1 Sechstel", the answer fields on lines of their own.
    AccessibleRole = QAccessible::Window;
    // The callbacks capture this and read the members when they are called, so they follow each
    // new exercise. zeilenteil goes through both texts and therefore needs loesung_text, created
    // next, as well.
    aufgabe_text = new TAccessibleText(
        this,
        {zaehler1, zaehler2, zaehler3, zaehler4, zaehler5, nenner1, nenner2, nenner3, nenner4, nenner5, operation1,
         operation2, operation3, operation4, linie1, linie2, linie3, linie4, linie5, gleich},
        "Aufgabe", [this] { return aufgabe_als_text() + " ="; }, [this] { return zeilenteil(aufgabe_text); });
    loesung_text = new TAccessibleText(this, {gleich2, vorzeichen, ganz, zaehler, nenner, linie_erg}, "Lösung",
                                       [this] { return loesung_als_text(); },
                                       [this] { return zeilenteil(loesung_text); });
    ansage = new TAnnouncer(this);
    Edit1->setAccessibleName("Zähler");
    Edit2->setAccessibleName("Nenner");
    zaehler_name = nameInReview(Edit1, "Zähler");
    nenner_name = nameInReview(Edit2, "Nenner");
    Label1->setAccessibleDescription("Bewertung");
    StatusBar1->setAccessibleName("Statusleiste");

    QWidget::setTabOrder(Button1, Button2);
    QWidget::setTabOrder(Button2, Button3);
    QWidget::setTabOrder(Button3, Edit1);
    QWidget::setTabOrder(Edit1, Edit2);
    // Only the buttons and the answer fields take the focus.
    StatusBar1->setFocusPolicy(Qt::NoFocus);

    Button1->OnClick = [this] { Button1Click(); };
    Button2->OnClick = [this] { Button2Click(); };
    Button3->OnClick = [this] { Button3Click(); };
    Edit1->OnKeyUp = [this](int& key, TShiftState shift) { Edit1KeyUp(key, shift); };
    Edit2->OnKeyUp = [this](int& key, TShiftState shift) { Edit2KeyUp(key, shift); };
}

TLabel* TForm5::zaehlerLabel(int k) const
{
    // k counts from 1 to 5, like the display arrays in Unit4::aufgabe, and is not checked here.
    // nennerLabel and linie follow the same rule.
    TLabel* const labels[] = {zaehler1, zaehler2, zaehler3, zaehler4, zaehler5};
    return labels[k - 1];
}

TLabel* TForm5::nennerLabel(int k) const
{
    TLabel* const labels[] = {nenner1, nenner2, nenner3, nenner4, nenner5};
    return labels[k - 1];
}

TBevel* TForm5::linie(int k) const
{
    TBevel* const lines[] = {linie1, linie2, linie3, linie4, linie5};
    return lines[k - 1];
}

TLabel* TForm5::operationLabel(int k) const
{
    // Sign k stands between term k and term k + 1, so k runs from 1 to 4 only; callers that are at
    // term k ask for k - 1.
    TLabel* const labels[] = {operation1, operation2, operation3, operation4};
    return labels[k - 1];
}

namespace {

int64_t zahl(const TLabel* label)
{
    int32_t wert = 0;
    // A caption that is no number counts as 0. The solution texts need this, because a whole part
    // of 0 is shown as an empty caption.
    return rtl::TryStrToInt(label->Caption(), wert) ? wert : 0;
}

} // namespace

std::string TForm5::aufgabe_als_text() const
{
    // "5 Halbe geteilt durch 2 Siebtel plus 4 Sechstel"
    std::string text;
    // The first hidden numerator ends the row: with three terms, zaehler4 is hidden and the loop
    // stops there. The number of terms is thus taken from what the window shows, not from the
    // options.
    for (int k = 1; k <= 5 && zaehlerLabel(k)->Visible(); ++k) {
        if (k > 1) text += " " + zeichen_als_wort(operationLabel(k - 1)->Caption()) + " ";
        text += Unit5::bruch_gesprochen(zahl(zaehlerLabel(k)), static_cast<uint32_t>(zahl(nennerLabel(k))));
    }
    return text;
}

QRect TForm5::zeilenteil(const TAccessibleText* text) const
{
    // A screen reader's review takes texts for one line when their middles
    // lie a few pixels apart at most: exercise and solution each span the
    // height of the whole row, however tall their digits are.
    QRect eigen, zeile;
    for (const TAccessibleText* t : {aufgabe_text, loesung_text}) {
        for (const auto& piece : t->Pieces()) {
            // isHidden tells whether the piece itself was hidden, so hidden terms do not widen the
            // row.
            if (!piece || piece->isHidden()) continue;
            // Uniting with a null rectangle gives the other one, so the first piece needs no
            // special case.
            zeile |= piece->geometry();
            if (t == text) eigen |= piece->geometry();
        }
    }
    if (eigen.isEmpty()) return QRect();
    // Left and width come from the text's own pieces, top and height from both texts together. If
    // its own pieces reach from 39 to 64 and the row from 20 to 84, the result reaches from 20 to
    // 84.
    return QRect(eigen.left(), zeile.top(), eigen.width(), zeile.height());
}

std::string TForm5::aufgabe_kompakt() const
{
    // "5/2 / 2/7 + 4/6", with the signs the row shows.
    std::string text;
    for (int k = 1; k <= 5 && zaehlerLabel(k)->Visible(); ++k) {
        if (k > 1) text += " " + operationLabel(k - 1)->Caption() + " ";
        text += Unit5::bruch_kompakt(zahl(zaehlerLabel(k)), static_cast<uint32_t>(zahl(nennerLabel(k))));
    }
    return text;
}

std::string TForm5::loesung_kompakt() const
{
    // ganz stands for the whole solution: aufgabe_zeigen hides it and ergebnis_pruefen shows it
    // again together with the other parts.
    if (!ganz->Visible()) return {};
    // A whole number has empty captions for numerator and denominator. It is passed on as 0 over
    // 1, so a solution of 3 goes out as 3, 0 and 1 and the denominator does not become 0.
    const bool bruch = !zaehler->Caption().empty() && !nenner->Caption().empty();
    return Unit5::gemischt_kompakt(vorzeichen->Caption() == "-", static_cast<uint32_t>(zahl(ganz)),
                                   bruch ? static_cast<uint32_t>(zahl(zaehler)) : 0,
                                   bruch ? static_cast<uint32_t>(zahl(nenner)) : 1);
}

std::string TForm5::loesung_als_text() const
{
    // "minus 1 und 3 Viertel", "3", "0"; nothing while the solution is hidden.
    if (!ganz->Visible()) return {};
    const bool bruch = !zaehler->Caption().empty() && !nenner->Caption().empty();
    // The sign label holds a space for a result that is not negative, so it is compared with "-"
    // and not tested for being empty.
    return Unit5::gemischt_gesprochen(vorzeichen->Caption() == "-", static_cast<uint32_t>(zahl(ganz)),
                                      bruch ? static_cast<uint32_t>(zahl(zaehler)) : 0,
                                      bruch ? static_cast<uint32_t>(zahl(nenner)) : 1);
}

void TForm5::FormShow()
{
    // aufgabe_zeigen shows terms 3 to 5 when it needs them but never hides them. Without this, a
    // run with two terms after one with five would keep the old terms in the row.
    for (QWidget* w : std::initializer_list<QWidget*>{
             zaehler3, zaehler4, zaehler5, nenner3, nenner4, nenner5, operation2, operation3, operation4,
             linie3, linie4, linie5, gleich, linie_erg, zaehler, nenner, vorzeichen, ganz})
        w->hide();
    Edit1->SetFocus();
    Edit1->Clear();
    Edit2->Clear();
    setCaption(Unit4::uebung_titel);
    // Must be false before start, which would otherwise judge the empty fields instead of showing
    // the first exercise.
    Unit5::wartet_auf_ergebnis = false;
    Unit5::anzahl_richtig = 0;
    Unit5::anzahl_aufgaben = 0;
    start();
}

void TForm5::start()
{
    // Each branch flips the flag, so repeated calls alternate: show, check, show. Button1 and the
    // Return key in both answer fields come through here.
    if (Unit5::wartet_auf_ergebnis)
        ergebnis_pruefen();
    else
        aufgabe_zeigen();
}

void TForm5::aufgabe_zeigen()
{
    using namespace Unit4;
    // The same text gives the term count for the generator below, so the row and the exercise have
    // the same length. Form3 has already reduced it to a number from 2 to 5.
    const int n = rtl::StrToInt(Form3->ComboBox1->Text());
    Edit1->SetFocus();
    Edit1->Clear();
    Edit2->Clear();
    Label1->setCaption("");
    Unit5::wartet_auf_ergebnis = true;

    // Has to run before the captions are set, since they are all read from Unit4::aufgabe.
    aufgabe_erzeugen(rtl::StrToInt(Form3->ComboBox2->Text()),
                     static_cast<uint8_t>(rtl::StrToInt(Form3->ComboBox1->Text())), strichrechnung,
                     punktrechnung);

    nenner1->setCaption(rtl::IntToStr(aufgabe.anzeige_nenner[1]));
    nenner1->setLeft(16);
    zaehler1->setCaption(rtl::IntToStr(aufgabe.anzeige_zaehler[1]));
    zaehler1->setLeft(16);
    linie1->setLeft(16);
    // The fraction line is as wide as the wider of the two numbers, so both captions must be set
    // before it is measured.
    linie1->setWidth(std::max(zaehler1->Width(), nenner1->Width()));

    for (int k = 2; k <= n; ++k) {
        TLabel* o = operationLabel(k - 1);
        TLabel* z = zaehlerLabel(k);
        TLabel* nn = nennerLabel(k);
        TBevel* l = linie(k);
        TBevel* p = linie(k - 1);
        o->setCaption(rechenzeichen[aufgabe.anzeige_operation[k - 1]]);
        // A narrow sign is widened to 10 because its width also sets the gaps around it.
        if (o->Width() < 10) o->setWidth(10);
        // The gap on each side of the sign equals the sign's width.
        o->setLeft(rightEdge(p) + o->Width());
        nn->setCaption(rtl::IntToStr(aufgabe.anzeige_nenner[k]));
        // One width for the sign and one for the gap after it: if the line before ends at 42 and
        // the sign is 10 wide, the sign starts at 52 and the next term at 72.
        nn->setLeft(o->Left() + 2 * o->Width());
        z->setCaption(rtl::IntToStr(aufgabe.anzeige_zaehler[k]));
        z->setLeft(nn->Left());
        l->setLeft(nn->Left());
        l->setWidth(std::max(z->Width(), nn->Width()));
        // Moved on with every term, so after the last round the equals sign stands 10 to the right
        // of the last fraction line.
        gleich->setLeft(rightEdge(l) + 10);
        // The first two terms are never hidden, so only the later ones have to be shown.
        if (k >= 3) {
            o->Show();
            nn->Show();
            z->Show();
            l->Show();
        }
    }

    if (gleich->Width() < 12) gleich->setWidth(12);
    gleich->Show();
    // From here on each position builds on the right edge of the widget before it, so the steps
    // must keep their order from left to right.
    Edit1->setLeft(rightEdge(gleich) + 10);
    Edit2->setLeft(Edit1->Left());
    linie_edit->setLeft(Edit1->Left());
    linie_edit->setWidth(std::max(Edit1->Width(), Edit2->Width()));
    gleich2->setLeft(rightEdge(linie_edit) + 10);
    gleich2->setWidth(gleich->Width());

    // Hidden before the new captions are set, so that the solution does not show before the answer
    // is checked.
    for (QWidget* w : std::initializer_list<QWidget*>{vorzeichen, zaehler, nenner, linie_erg, ganz}) w->hide();
    // The gemischt_ fields read below belong to this result only after this call.
    gemischt_darstellen(aufgabe.ergebnis_zaehler, aufgabe.ergebnis_nenner);

    vorzeichen->setCaption(aufgabe.gemischt_negativ ? "-" : " ");
    // Parts that say nothing stay empty: 3 Viertel has no whole part, and a plain 3 has neither
    // numerator nor denominator. For a result of 0 all three would be empty, so ganz gets "0"
    // below.
    ganz->setCaption(aufgabe.gemischt_ganz == 0 ? "" : rtl::IntToStr(aufgabe.gemischt_ganz));
    zaehler->setCaption(aufgabe.gemischt_zaehler == 0 ? "" : rtl::IntToStr(aufgabe.gemischt_zaehler));
    nenner->setCaption(aufgabe.gemischt_nenner == 1 ? "" : rtl::IntToStr(aufgabe.gemischt_nenner));
    if (nenner->Caption().empty() && zaehler->Caption().empty() && ganz->Caption().empty())
        ganz->setCaption("0");

    vorzeichen->setLeft(rightEdge(gleich2) + 10);
    ganz->setLeft(vorzeichen->Width() >= 1 ? rightEdge(vorzeichen) + 5 : vorzeichen->Left());
    zaehler->setLeft(rightEdge(ganz) + 5);
    nenner->setLeft(zaehler->Left());
    linie_erg->setLeft(zaehler->Left());
    linie_erg->setWidth(std::max(nenner->Width(), zaehler->Width()));

    // Room for the verdict at its fixed place and for the whole solution.
    Label1->setCaption("RICHTIG");
    // The caption is set only to measure its width. The label is hidden meanwhile and emptied
    // before it is shown again, so no verdict appears early.
    Label1->Hide();
    // The position of linie_erg counts although it is hidden. It starts to the right of ganz even
    // without a fraction, so whole-number solutions fit as well. With edges at 480 and 560 the
    // window becomes 576 wide.
    setWidth(std::max(rightEdge(Label1), rightEdge(linie_erg)) + 16);
    Label1->setCaption("");
    Label1->Show();

    Button1->setCaption("&Ergebnis");
    StatusBar1->setPanelText(1, "Wartet auf Ergebnis");
    StatusBar1->setPanelText(2, "");
    linie_erg->Hide();
    // Told only now, when captions, visibility and positions of the row are final.
    aufgabe_text->Changed();
    loesung_text->Changed();
    // In braille as on paper, waiting for its result: "2/6 - 5/2 =".
    ansage->Announce("Aufgabe: " + aufgabe_als_text(), aufgabe_kompakt() + " =");
}

void TForm5::ergebnis_pruefen()
{
    using Unit4::aufgabe;
    Button1->setCaption("&Weiter");
    StatusBar1->setPanelText(1, "Fertig für Aufgabe");
    // The next start then brings a new exercise, so one exercise cannot be counted twice.
    Unit5::wartet_auf_ergebnis = false;

    // The parts must be visible before the announcement below, because the solution texts are
    // empty while ganz is hidden.
    vorzeichen->Show();
    zaehler->Show();
    nenner->Show();
    ganz->Show();
    // A whole number has a numerator of 0 and gets no fraction line.
    linie_erg->setVisible(aufgabe.gemischt_zaehler != 0 && aufgabe.gemischt_nenner != 0);

    // The fields go in as typed, without a conversion here, and are compared with the result as a
    // single fraction, not with the mixed number on show.
    const bool richtig =
        Unit5::antwort_pruefen(Edit1->Text(), Edit2->Text(), aufgabe.ergebnis_zaehler, aufgabe.ergebnis_nenner);
    // Both branches count the exercise and only this one counts a right answer: after three right
    // and one wrong the counters are 3 and 4.
    if (richtig) {
        ++Unit5::anzahl_richtig;
        ++Unit5::anzahl_aufgaben;
        StatusBar1->setPanelText(2, "Richtig");
        Label1->setFontColor(kRichtigFarbe);
        Label1->setCaption("RICHTIG");
    } else {
        ++Unit5::anzahl_aufgaben;
        StatusBar1->setPanelText(2, "Falsch");
        Label1->setFontColor(kFalschFarbe);
        Label1->setCaption("FALSCH");
    }
    // Comes after the counting, so that the score includes this answer.
    StatusBar1->setPanelText(0, Unit5::statistik_text(Unit5::anzahl_richtig, Unit5::anzahl_aufgaben));
    // The verdict label has told its new caption itself; a screen reader
    // hears verdict, solution and score at once, the focus staying put.
    loesung_text->Changed();
    const std::string urteil = richtig ? "Richtig" : "Falsch";
    // The first text is for speech, the second for braille; both carry the same verdict, solution
    // and score.
    ansage->Announce(urteil + ". Lösung: " + loesung_als_text() + ". " +
                         Unit5::statistik_gesprochen(Unit5::anzahl_richtig, Unit5::anzahl_aufgaben) + ".",
                     urteil + ". Lösung: " + loesung_kompakt() + ". " +
                         Unit5::statistik_kompakt(Unit5::anzahl_richtig, Unit5::anzahl_aufgaben));
}

void TForm5::Button1Click()
{
    start();
}

void TForm5::Button2Click()
{
    // An exercise still waiting for its answer is not counted, since only ergebnis_pruefen changes
    // the counters.
    setModalResult(mrOk);
}

void TForm5::Button3Click()
{
    Application.HelpJump("test_add");
}

void TForm5::Timer1Timer()
{
    StatusBar1->setPanelText(3, rtl::TimeToStr());
}

void TForm5::Edit1KeyUp(int& key, TShiftState)
{
    // Return does the same as Button1: the first press checks the answer, the next one brings a
    // new exercise.
    if (key == VK_RETURN) start();
}

void TForm5::Edit2KeyUp(int& key, TShiftState)
{
    if (key == VK_RETURN) start();
}
