// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "ui/unit5_pruefung.h"

namespace {

struct AnswerCase {
    const char* zaehler;
    const char* nenner;
    int32_t ergebnis_zaehler;
    uint16_t ergebnis_nenner;
    bool richtig;
};

TEST(AntwortPruefen, Cases)
{
    const AnswerCase cases[] = {
        // solution 3/4: only the reduced fraction, leading blank allowed, trailing not
        {"3", "4", 3, 4, true},
        {"6", "8", 3, 4, false},
        {" 3", "4", 3, 4, true},
        {"3 ", "4", 3, 4, false},
        {"3", " 4", 3, 4, true},
        {"$3", "0x4", 3, 4, true},
        // negative solution: the sign may stand in either field, not both
        {"-3", "4", -3, 4, true},
        {"3", "-4", -3, 4, true},
        {"-3", "-4", -3, 4, false},
        {"-3", "-4", 3, 4, true},
        // improper fraction and whole numbers
        {"7", "4", 7, 4, true},
        {"2", "", 2, 1, true},
        {"2", "1", 2, 1, true},
        {"2", "2", 2, 1, false},
        {"-2", "", -2, 1, true},
        // zero: any denominator, even none or 0, but not text
        {"0", "5", 0, 1, true},
        {"0", "0", 0, 1, true},
        {"0", "", 0, 1, true},
        {"0", "-7", 0, 1, true},
        {"0", "abc", 0, 1, false},
        {"-0", "3", 0, 1, true},
        // nothing typed, or text that is not a number
        {"", "", 0, 1, false},
        {"", "", 3, 4, false},
        {"abc", "", 0, 1, false},
        {"abc", "4", 3, 4, false},
        {"3", "abc", 3, 4, false},
        {"3", "0", 3, 4, false},
        {"1", "", 1, 2, false},
        // the typed denominator counts with its full value
        {"3", "65540", 3, 4, false},
        {"-3", "-65540", -3, 4, false},
        {"3", "4294967300", 3, 4, false},
        // extremes of the conversion
        {"-2147483648", "-1", 0, 1, false},
        {"-2147483648", "1", INT32_MIN, 1, true},
        {"2147483648", "", 0, 1, false},
        {"$FFFFFFFF", "", -1, 1, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Unit5::antwort_pruefen(c.zaehler, c.nenner, c.ergebnis_zaehler, c.ergebnis_nenner), c.richtig)
            << '"' << c.zaehler << "\" / \"" << c.nenner << "\" against " << c.ergebnis_zaehler << '/'
            << c.ergebnis_nenner;
    }
}

TEST(Statistik, TextAndRoundingFigures)
{
    struct Case {
        uint32_t richtig, aufgaben;
        const char* text;
    };
    const Case cases[] = {
        {1, 1, "1 von 1 gleich 100%"},  {0, 1, "0 von 1 gleich 0%"},      {3, 4, "3 von 4 gleich 75%"},
        {1, 8, "1 von 8 gleich 12%"},   {3, 8, "3 von 8 gleich 38%"},     {2, 3, "2 von 3 gleich 67%"},
        {15, 24, "15 von 24 gleich 62%"}, {21, 168, "21 von 168 gleich 13%"}, {5, 8, "5 von 8 gleich 62%"},
        {1, 3, "1 von 3 gleich 33%"},   {70000, 70000, "70000 von 70000 gleich 100%"},
        {65535, 131072, "65535 von 131072 gleich 50%"},
    };
    for (const auto& c : cases) EXPECT_EQ(Unit5::statistik_text(c.richtig, c.aufgaben), c.text);
}

#if defined(__x86_64__) || defined(__i386__)
// Where long double is the 80-bit extended format, its arithmetic is the
// reference the integer computation must match exactly.
TEST(Statistik, MatchesExtendedPrecisionArithmetic)
{
    static_assert(LDBL_MANT_DIG == 64);
    auto reference = [](uint32_t r, uint32_t a) {
        volatile long double q = 100.0L / static_cast<long double>(a);
        volatile long double p = q * static_cast<long double>(r);
        return static_cast<uint32_t>(std::nearbyintl(p));
    };
    for (uint32_t a = 1; a <= 400; ++a) {
        for (uint32_t r = 0; r <= a; ++r) ASSERT_EQ(Unit5::prozent(r, a), reference(r, a)) << r << " von " << a;
    }
    const uint32_t big[] = {65535, 65536, 65537, 1000003, 4294967295u};
    for (uint32_t a : big) {
        for (uint32_t r : {1u, 2u, a / 8, a / 3, a / 2, a - 1, a})
            ASSERT_EQ(Unit5::prozent(r, a), reference(r, a)) << r << " von " << a;
    }
}
#endif

// What a screen reader says for fractions, solutions and the score: the
// numerator as a number and the denominator as the fraction word pupils use;
// never a slash, which would be read out as a punctuation mark.
TEST(Gesprochen, Fractions)
{
    const struct {
        int64_t zaehler;
        uint32_t nenner;
        const char* text;
    } cases[] = {
        {1, 2, "1 Halb"},          {5, 2, "5 Halbe"},          {2, 3, "2 Drittel"},
        {3, 4, "3 Viertel"},       {4, 5, "4 Fünftel"},        {1, 6, "1 Sechstel"},
        {6, 7, "6 Siebtel"},       {7, 8, "7 Achtel"},         {4, 9, "4 Neuntel"},
        {3, 10, "3 Zehntel"},      {1, 11, "1 Elftel"},        {5, 12, "5 Zwölftel"},
        {2, 13, "2 Dreizehntel"},  {1, 16, "1 Sechzehntel"},   {3, 17, "3 Siebzehntel"},
        {1, 20, "1 Zwanzigstel"},  {5, 21, "5 Einundzwanzigstel"}, {7, 30, "7 Dreißigstel"},
        {9, 47, "9 Siebenundvierzigstel"}, {1, 50, "1 Fünfzigstel"}, {1, 100, "1 Hundertstel"},
        {3, 101, "3 Einhunderteintel"}, {1, 103, "1 Einhundertdrittel"}, {2, 118, "2 Einhundertachtzehntel"},
        {1, 1000, "1 Tausendstel"}, {4, 2520, "4 Zweitausendfünfhundertzwanzigstel"},
        {1, 65535, "1 Fünfundsechzigtausendfünfhundertfünfunddreißigstel"},
        // a denominator of 1 leaves the whole number; the sign is said
        {7, 1, "7"},               {-3, 4, "minus 3 Viertel"}, {0, 1, "0"},
        {-2147483648LL, 1, "minus 2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(Unit5::bruch_gesprochen(c.zaehler, c.nenner), c.text) << c.zaehler << "/" << c.nenner;
}

TEST(Gesprochen, SolutionsAndScore)
{
    EXPECT_EQ(Unit5::gemischt_gesprochen(true, 1, 3, 4), "minus 1 und 3 Viertel");
    EXPECT_EQ(Unit5::gemischt_gesprochen(false, 8, 1, 2), "8 und 1 Halb");
    EXPECT_EQ(Unit5::gemischt_gesprochen(true, 0, 3, 4), "minus 3 Viertel");
    EXPECT_EQ(Unit5::gemischt_gesprochen(false, 3, 0, 1), "3");
    EXPECT_EQ(Unit5::gemischt_gesprochen(true, 5, 0, 1), "minus 5");
    EXPECT_EQ(Unit5::gemischt_gesprochen(false, 0, 0, 1), "0");
    EXPECT_EQ(Unit5::statistik_gesprochen(1, 1), "1 von 1 gleich 100 Prozent");
    EXPECT_EQ(Unit5::statistik_gesprochen(3, 8), "3 von 8 gleich 38 Prozent");
    EXPECT_EQ(Unit5::statistik_gesprochen(0, 1), "0 von 1 gleich 0 Prozent");
}

// What a braille display shows: digits and slashes, a fraction over 1 as
// the window draws it, a blank between the whole part and the fraction of a
// solution, the sign written as a pupil types it.
TEST(Kompakt, FractionsSolutionsAndScore)
{
    const struct {
        int64_t zaehler;
        uint32_t nenner;
        const char* text;
    } brueche[] = {
        {5, 2, "5/2"}, {1, 40, "1/40"}, {-3, 4, "-3/4"}, {7, 1, "7/1"}, {0, 1, "0/1"}, {-2147483648LL, 1, "-2147483648/1"},
    };
    for (const auto& c : brueche) EXPECT_EQ(Unit5::bruch_kompakt(c.zaehler, c.nenner), c.text) << c.zaehler << "/" << c.nenner;

    const struct {
        bool negativ;
        uint32_t ganz, zaehler, nenner;
        const char* text;
    } loesungen[] = {
        {false, 2, 3, 8, "2 3/8"}, {true, 1, 1, 6, "-1 1/6"}, {true, 0, 3, 4, "-3/4"},
        {false, 3, 0, 1, "3"},     {true, 5, 0, 1, "-5"},     {false, 0, 0, 1, "0"},
    };
    for (const auto& c : loesungen)
        EXPECT_EQ(Unit5::gemischt_kompakt(c.negativ, c.ganz, c.zaehler, c.nenner), c.text) << c.text;

    EXPECT_EQ(Unit5::statistik_kompakt(1, 1), "1 von 1 = 100%");
    EXPECT_EQ(Unit5::statistik_kompakt(3, 8), "3 von 8 = 38%");
    EXPECT_EQ(Unit5::statistik_kompakt(0, 1), "0 von 1 = 0%");
}

} // namespace
