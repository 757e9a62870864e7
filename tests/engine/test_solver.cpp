// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The solver on working copies set up by hand, and the mixed-number form.
#include <gtest/gtest.h>

#include <vector>

#include "engine/unit4.h"

using namespace Unit4;

namespace {

struct Term {
    int32_t zaehler;
    uint16_t nenner;
    uint8_t operation; // in front of the term
};

// Puts an exercise into the working copy the way the generator leaves it
// just before the solver runs: every term a factor, runs as given.
void arbeitskopie_setzen(const std::vector<Term>& terme, uint16_t hauptnenner, const std::vector<kette>& ketten)
{
    aufgabe_loeschen();
    for (std::size_t i = 0; i < terme.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        aufgabe.term_zaehler[k] = terme[i].zaehler;
        aufgabe.term_nenner[k] = terme[i].nenner;
        aufgabe.term_operation[k] = terme[i].operation;
    }
    aufgabe.hauptnenner = hauptnenner;
    aufgabe.ketten_anzahl = static_cast<uint8_t>(ketten.size());
    for (std::size_t i = 0; i < ketten.size(); ++i) aufgabe.ketten[static_cast<int>(i) + 1] = ketten[i];
}

class Loeser : public ::testing::Test {
protected:
    void SetUp() override { primzahlen_berechnen(); }
};

// 5/2 / 2/7 + 4/6 as the pupil sees it; the working copy holds 7/2 for the
// divisor, the run is terms 1..2.
void beispiel_setzen()
{
    arbeitskopie_setzen({{5, 2, op_keine}, {7, 2, op_division}, {4, 6, op_addition}}, 12, {{1, 2}});
}

TEST_F(Loeser, WorkedExampleStepByStep)
{
    beispiel_setzen();

    // The generator's reciprocal round trip around the shown copy.
    kehrwerte_bilden(3);
    anzeige_sichern(3);
    kehrwerte_bilden(3);
    EXPECT_EQ(aufgabe.anzeige_zaehler[1], 5u);
    EXPECT_EQ(aufgabe.anzeige_nenner[1], 2);
    EXPECT_EQ(aufgabe.anzeige_zaehler[2], 2u);
    EXPECT_EQ(aufgabe.anzeige_nenner[2], 7);
    EXPECT_EQ(aufgabe.anzeige_zaehler[3], 4u);
    EXPECT_EQ(aufgabe.anzeige_nenner[3], 6);
    EXPECT_EQ(aufgabe.anzeige_operation[1], op_division);
    EXPECT_EQ(aufgabe.anzeige_operation[2], op_addition);
    EXPECT_EQ(aufgabe.term_zaehler[2], 7);
    EXPECT_EQ(aufgabe.term_nenner[2], 2);

    // The run collapses into 35/4; the third term moves to place 2 with its "+".
    ASSERT_EQ(ketten_zusammenfassen(3), 2);
    EXPECT_EQ(aufgabe.term_zaehler[1], 35);
    EXPECT_EQ(aufgabe.term_nenner[1], 4);
    EXPECT_EQ(aufgabe.term_zaehler[2], 4);
    EXPECT_EQ(aufgabe.term_nenner[2], 6);
    EXPECT_EQ(aufgabe.term_operation[2], op_addition);

    erweitern(2, 12);
    EXPECT_EQ(aufgabe.term_zaehler[1], 105);
    EXPECT_EQ(aufgabe.term_zaehler[2], 8);
    summieren(2);
    EXPECT_EQ(aufgabe.ergebnis_zaehler, 113);
}

TEST_F(Loeser, SecondRunFollowsTheFirstCollapse)
{
    // 5/6 + 3/2 * 5/2 - 7/2 / 2/9: runs 2..3 and 4..5.
    arbeitskopie_setzen({{5, 6, op_keine}, {3, 2, op_addition}, {5, 2, op_multiplikation}, {7, 2, op_subtraktion},
                         {9, 2, op_division}},
                        12, {{2, 3}, {4, 5}});
    ASSERT_EQ(ketten_zusammenfassen(5), 3);
    // The second run moved from 4..5 to 3..4 before it collapsed in turn.
    EXPECT_EQ(aufgabe.ketten[1].anfang, 2);
    EXPECT_EQ(aufgabe.ketten[2].anfang, 3);
    EXPECT_EQ(aufgabe.ketten[2].ende, 4);
    const Term erwartet[] = {{5, 6, op_keine}, {15, 4, op_addition}, {63, 4, op_subtraktion}};
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(aufgabe.term_zaehler[k], erwartet[k - 1].zaehler) << "term " << k;
        EXPECT_EQ(aufgabe.term_nenner[k], erwartet[k - 1].nenner) << "term " << k;
        EXPECT_EQ(aufgabe.term_operation[k], erwartet[k - 1].operation) << "term " << k;
    }
}

TEST_F(Loeser, ErgebnisBerechnenAndMixedForm)
{
    const struct Fall {
        const char* name;
        std::vector<Term> terme;
        std::vector<kette> ketten;
        uint16_t hauptnenner;
        bool punktrechnung;
        int32_t zaehler;
        uint16_t nenner;
        bool negativ;
        uint32_t ganz;
        uint32_t rest;
    } faelle[] = {
        {"worked example", {{5, 2, 0}, {7, 2, 4}, {4, 6, 1}}, {{1, 2}}, 12, true, 113, 12, false, 9, 5},
        {"one run is everything", {{3, 2, 0}, {5, 2, 3}, {7, 2, 3}}, {{1, 3}}, 8, true, 105, 8, false, 13, 1},
        {"large run product", {{20, 2, 0}, {21, 2, 3}, {22, 2, 3}, {23, 2, 3}}, {{1, 4}}, 16, true, 26565, 2, false, 13282, 1},
        {"zero", {{1, 2, 0}, {2, 4, 2}}, {}, 4, false, 0, 1, false, 0, 0},
        {"negative", {{1, 4, 0}, {3, 4, 2}}, {}, 4, false, -1, 2, true, 0, 1},
        {"whole number", {{3, 2, 0}, {1, 2, 1}}, {}, 4, false, 2, 1, false, 2, 0},
        {"two runs", {{5, 6, 0}, {3, 2, 1}, {5, 2, 3}, {7, 2, 2}, {9, 2, 4}}, {{2, 3}, {4, 5}}, 12, true, -67, 6, true, 11, 1},
        {"mixed drill without runs", {{7, 6, 0}, {5, 4, 1}, {3, 12, 2}}, {}, 12, true, 13, 6, false, 2, 1},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        arbeitskopie_setzen(f.terme, f.hauptnenner, f.ketten);
        ergebnis_berechnen(static_cast<uint8_t>(f.terme.size()), f.hauptnenner, f.punktrechnung);
        EXPECT_EQ(aufgabe.ergebnis_zaehler, f.zaehler);
        EXPECT_EQ(aufgabe.ergebnis_nenner, f.nenner);

        gemischt_darstellen(aufgabe.ergebnis_zaehler, aufgabe.ergebnis_nenner);
        EXPECT_EQ(aufgabe.gemischt_negativ, f.negativ);
        EXPECT_EQ(aufgabe.gemischt_ganz, f.ganz);
        EXPECT_EQ(aufgabe.gemischt_zaehler, f.rest);
        EXPECT_EQ(aufgabe.gemischt_nenner, f.nenner);
    }
}

} // namespace
