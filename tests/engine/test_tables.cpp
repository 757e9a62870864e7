// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Prime table, operator signs and the small number routines.
#include <gtest/gtest.h>

#include <vector>

#include "engine/unit4.h"

using namespace Unit4;

namespace {

// Checks the lookup tables and the routines that work on numbers. The fixture fills the prime
// table and the operator signs before each of its tests, while the potenz test does without it.
// primfaktoren_zaehlen returns only a count and leaves the factors in the global aufgabe, so its
// tests read them from there, and what one call stored can still be seen after the next. The
// tables and the factor list are read from index 1.
class Tabellen : public ::testing::Test {
protected:
    void SetUp() override
    {
        primzahlen_berechnen();
        rechenzeichen_setzen();
    }
};

TEST_F(Tabellen, PrimzahlenAreExactlyThePrimesBelow1000)
{
    // Independent sieve to compare the whole table against.
    std::vector<bool> zusammengesetzt(1000, false);
    std::vector<uint16_t> erwartet;
    for (int i = 2; i < 1000; ++i) {
        if (zusammengesetzt[i]) continue;
        erwartet.push_back(static_cast<uint16_t>(i));
        // Smaller multiples of i were already struck out by a smaller prime. The largest square,
        // 997 * 997 = 994009, fits an int.
        for (int j = i * i; j < 1000; j += i) zusammengesetzt[j] = true;
    }
    // Fatal on purpose: the loop below would read past the end of erwartet if the table were
    // longer.
    ASSERT_EQ(erwartet.size(), static_cast<std::size_t>(anzahl_primzahlen));
    for (int i = 1; i <= anzahl_primzahlen; ++i) EXPECT_EQ(primzahlen[i], erwartet[i - 1]) << "index " << i;

    EXPECT_EQ(primzahlen[1], 2);
    EXPECT_EQ(primzahlen[2], 3);
    EXPECT_EQ(primzahlen[25], 97);
    EXPECT_EQ(primzahlen[168], 997);
}

TEST_F(Tabellen, RechenzeichenMapCodesToSigns)
{
    EXPECT_EQ(rechenzeichen[op_keine], "");
    EXPECT_EQ(rechenzeichen[op_addition], "+");
    EXPECT_EQ(rechenzeichen[op_subtraktion], "-");
    EXPECT_EQ(rechenzeichen[op_multiplikation], "*");
    EXPECT_EQ(rechenzeichen[op_division], "/");
}

TEST_F(Tabellen, IstPrimzahl)
{
    // 1009 is prime but expected as false, since the table ends at 997; 999 = 27 * 37 is a
    // composite above the last entry.
    const struct {
        uint16_t zahl;
        bool prim;
    } faelle[] = {
        {0, false}, {1, false}, {2, true},    {3, true},    {4, false},
        {49, false}, {47, true}, {997, true}, {999, false}, {1009, false}, // beyond the table
    };
    for (const auto& f : faelle) EXPECT_EQ(ist_primzahl(f.zahl), f.prim) << f.zahl;
}

TEST_F(Tabellen, PrimfaktorenZaehlenListsFactorsAscendingWithMultiplicity)
{
    const struct {
        uint16_t zahl;
        std::vector<uint16_t> faktoren;
    } faelle[] = {
        {12, {2, 2, 3}}, {32, {2, 2, 2, 2, 2}}, {7, {7}}, {50, {2, 5, 5}}, {45, {3, 3, 5}}, {512, {2, 2, 2, 2, 2, 2, 2, 2, 2}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.zahl);
        // Left over from a run of the generator: must be cleared for every factor.
        for (auto& e : aufgabe.primfaktoren) e.benutzt = true;
        // Stops at a wrong count, since entries beyond it would be leftovers.
        ASSERT_EQ(primfaktoren_zaehlen(f.zahl), f.faktoren.size());
        for (std::size_t i = 0; i < f.faktoren.size(); ++i) {
            const primfaktor& e = aufgabe.primfaktoren[static_cast<int>(i) + 1];
            EXPECT_EQ(e.faktor, f.faktoren[i]) << "entry " << i + 1;
            EXPECT_FALSE(e.benutzt) << "entry " << i + 1;
        }
    }
}

TEST_F(Tabellen, PrimfaktorenZaehlenOfOneLeavesTheListAlone)
{
    // Leaves 2, 2, 3 in entries 1 to 3. The number 1 has no prime factors, so the next call
    // returns 0 and these entries stay: the count, not the list, tells how many are valid.
    primfaktoren_zaehlen(12);
    EXPECT_EQ(primfaktoren_zaehlen(1), 0);
    EXPECT_EQ(aufgabe.primfaktoren[1].faktor, 2);
    EXPECT_EQ(aufgabe.primfaktoren[3].faktor, 3);
}

TEST(Potenz, PowersInSixteenBits)
{
    EXPECT_EQ(potenz(2, 0), 1);
    EXPECT_EQ(potenz(2, 1), 2);
    EXPECT_EQ(potenz(2, 5), 32);
    EXPECT_EQ(potenz(3, 4), 81);
    // 65536 needs seventeen bits, and its lower sixteen are all zero.
    EXPECT_EQ(potenz(2, 16), 0); // wraps like the 16-bit result it is
}

} // namespace
