// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The random generator: every exercise it builds must be solved exactly and
// stay within the bounds the exercise window lays out, and the draws must be
// spread as evenly as promised.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <vector>

#include "engine/unit4.h"

using namespace Unit4;

namespace {

// Builds exercises with the generator and checks them against a second, independent calculation
// with exact fractions. The generator leaves its result in the shared global aufgabe, whose terms
// and operations count from 1, with operation i standing between terms i and i + 1. The first test
// runs whole exercises through aufgabe_pruefen for the settings of the drills; the later ones
// mostly call single steps and compare the frequencies with equal shares. Those steps read their
// input from aufgabe too, so a test has to set or clear the fields before it calls them. The
// limits here must stay in ascending order, because grenze_nach_dialog takes the first one that is
// large enough.
constexpr int32_t nennergrenzen[] = {10, 15, 20, 30, 40, 50};

// A kind of drill: strich admits "+" and "-", punkt admits "*" and "/", and max_terme is the
// longest exercise tried for it.
struct Uebungsart {
    const char* name;
    bool strich;
    bool punkt;
    uint8_t max_terme;
};

constexpr Uebungsart uebungsarten[] = {
    {"addition/subtraction", true, false, 5},
    {"multiplication/division", false, true, 3},
    {"mixed", true, true, 5},
};

// The options dialog raises a limit below 2^terme to the first list entry
// that reaches it, whenever multiplication may occur.
int32_t grenze_nach_dialog(int32_t grenze, uint8_t terme, bool punkt)
{
    // A run of terme factors needs a common denominator with that many prime factors, and the
    // smallest such number is 2^terme. With 5 terms that is 32, so a limit of 10 becomes 40; with
    // 3 terms it is 8, and 10 stays.
    const int32_t mindestens = 1 << terme;
    if (!punkt || grenze >= mindestens) return grenze;
    for (int32_t g : nennergrenzen)
        if (g >= mindestens) return g;
    // Reached only if no list entry is large enough, which takes 6 terms or more (64 against 50).
    return grenze;
}

bool ist_prim(int64_t n)
{
    if (n < 2) return false;
    // Trial division up to the square root is enough, since a larger divisor has a smaller
    // partner. With n = 9, d = 3 is still tried because 3 * 3 <= 9.
    for (int64_t d = 2; d * d <= n; ++d)
        if (n % d == 0) return false;
    return true;
}

// Exact rational, always reduced with a positive denominator.
struct Bruch {
    // 64 bits wide, because the operators multiply crosswise before they reduce.
    int64_t z;
    int64_t n;
};

// Brings any fraction to its one normal form, so that equal values have equal fields: 6/-8 becomes
// -6/8 and then -3/4, and 0/5 becomes 0/1. The denominator must not be zero.
Bruch bruch(int64_t z, int64_t n)
{
    if (n < 0) {
        z = -z;
        n = -n;
    }
    const int64_t g = std::gcd(z, n);
    return {z / g, n / g};
}

Bruch operator+(Bruch a, Bruch b) { return bruch(a.z * b.n + b.z * a.n, a.n * b.n); }
Bruch operator*(Bruch a, Bruch b) { return bruch(a.z * b.z, a.n * b.n); }
// The divisor must not be zero. Exercises passed by aufgabe_pruefen meet this, as it has already
// required a prime on top of each term behind "/".
Bruch operator/(Bruch a, Bruch b) { return bruch(a.z * b.n, a.n * b.z); }

// Value of the shown exercise: "*" and "/" first, then "+" and "-", each
// from left to right.
Bruch wert_der_anzeige(uint8_t terme)
{
    auto term = [](int k) { return bruch(aufgabe.anzeige_zaehler[k], aufgabe.anzeige_nenner[k]); };
    // summe holds the finished products, while produkt is the one still growing and vorzeichen its
    // sign. For 1/2 - 3/4 * 2/3, the "-" moves 1/2 into summe and starts a product of 3/4 with
    // sign -1; the "*" makes it 1/2, and the return gives 1/2 - 1/2 = 0.
    Bruch summe{0, 1};
    Bruch produkt = term(1);
    int64_t vorzeichen = 1;
    for (int i = 1; i < terme; ++i) {
        const Bruch naechster = term(i + 1);
        switch (aufgabe.anzeige_operation[i]) {
        case op_multiplikation: produkt = produkt * naechster; break;
        case op_division: produkt = produkt / naechster; break;
        default:
            summe = summe + Bruch{vorzeichen * produkt.z, produkt.n};
            vorzeichen = aufgabe.anzeige_operation[i] == op_addition ? 1 : -1;
            produkt = naechster;
        }
    }
    // The last product has no operation behind it to close it, so it is added here.
    return summe + Bruch{vorzeichen * produkt.z, produkt.n};
}

// Everything the pupil and the answer check rely on, for the exercise that
// aufgabe_erzeugen(grenze, terme, art.strich, art.punkt) has just built.
::testing::AssertionResult aufgabe_pruefen(const Uebungsart& art, uint8_t terme, int32_t grenze)
{
    const int64_t hn = aufgabe.hauptnenner;
    // The largest numerator allowed, with the quarter rounded down: 10 gives 10 - 2 = 8, and 50
    // gives 50 - 12 = 38.
    const int64_t obergrenze = grenze - grenze / 4;
    const auto& op = aufgabe.anzeige_operation;
    std::ostringstream aufgabe_text;
    for (int k = 1; k <= terme; ++k) {
        if (k > 1) aufgabe_text << ' ' << int{op[k - 1]} << ' ';
        aufgabe_text << aufgabe.anzeige_zaehler[k] << '/' << aufgabe.anzeige_nenner[k];
    }
    aufgabe_text << "  (hauptnenner " << hn << ")";
    // Puts the whole exercise in front of each message, so a failure can be understood without
    // running the generator again.
    auto fehler = [&]() { return ::testing::AssertionFailure() << aufgabe_text.str() << ": "; };

    // Primes are refused along with numbers outside 4 to grenze, so limit 10 leaves 4, 6, 8, 9 and
    // 10.
    if (hn < 4 || hn > grenze || ist_prim(hn)) return fehler() << "hauptnenner not composite within the limit";

    for (int i = 1; i < terme; ++i) {
        const bool additiv = op[i] == op_addition || op[i] == op_subtraktion;
        const bool multiplikativ = op[i] == op_multiplikation || op[i] == op_division;
        if (!(additiv && art.strich) && !(multiplikativ && art.punkt)) return fehler() << "operation " << i << " not of this drill";
    }

    auto teilt_hn = [&](int64_t d) { return d >= 1 && hn % d == 0; };
    auto primfaktor_von_hn = [&](int64_t d) { return ist_prim(d) && hn % d == 0; };
    auto im_bereich = [&](int64_t z) { return z >= 1 && z <= obergrenze; };

    // Must divide hauptnenner after each factor. With hauptnenner 12, denominators 2, 2, 3 give 2,
    // 4, 12 and pass, while 2, 3, 3 give 18 and fail, although each of them divides 12 by itself.
    int64_t kettenprodukt = 1; // product of the current run's working denominators
    for (int k = 1; k <= terme; ++k) {
        const int64_t z = aufgabe.anzeige_zaehler[k];
        const int64_t n = aufgabe.anzeige_nenner[k];
        // Relies on the codes for "*" and "/" being greater than those for "+" and "-".
        const bool mal_davor = k > 1 && op[k - 1] >= op_multiplikation;
        const bool mal_dahinter = k < terme && op[k] >= op_multiplikation;
        if (!mal_davor && !mal_dahinter) {
            // A term between "+" and "-" may have any divisor of hauptnenner below it, even 1 or a
            // composite one; inside a run it must be a prime factor.
            if (!im_bereich(z) || !teilt_hn(n)) return fehler() << "term " << k << " (outside runs) out of range";
            continue;
        }
        // A term with no "*" or "/" before it starts a new run, so the product starts again.
        if (!mal_davor) kettenprodukt = 1;
        if (mal_davor && op[k - 1] == op_division) {
            // Behind "/" the fraction is shown upside down, so the working denominator stands on
            // top and the drawn numerator below. A shown 3/7 multiplies by 7/3 and adds the factor
            // 3 to the run.
            if (!primfaktor_von_hn(z) || !im_bereich(n)) return fehler() << "term " << k << " (behind /) out of range";
            kettenprodukt *= z;
        } else {
            if (!im_bereich(z) || !primfaktor_von_hn(n)) return fehler() << "term " << k << " (in a run) out of range";
            kettenprodukt *= n;
        }
        if (hn % kettenprodukt != 0) return fehler() << "denominators of the run ending at term " << k << " do not divide hauptnenner";
    }

    const int64_t ez = aufgabe.ergebnis_zaehler;
    const int64_t en = aufgabe.ergebnis_nenner;
    const Bruch soll = wert_der_anzeige(terme);
    if (ez != soll.z || en != soll.n)
        return fehler() << "solution " << ez << '/' << en << ", exact value " << soll.z << '/' << soll.n;
    // A solution of zero has to be 0/1, as gcd(0, n) is n.
    if (en < 1 || std::gcd(ez, en) != 1 || hn % en != 0) return fehler() << "solution " << ez << '/' << en << " not reduced to a divisor of hauptnenner";

    // Writes the mixed form into aufgabe, which the lines below read back. For -7/4 they expect
    // the negative flag, whole part 1 and remainder 3, as 1 * 4 + 3 = 7.
    gemischt_darstellen(aufgabe.ergebnis_zaehler, aufgabe.ergebnis_nenner);
    const int64_t ganz = aufgabe.gemischt_ganz;
    const int64_t rest = aufgabe.gemischt_zaehler;
    if (aufgabe.gemischt_negativ != (ez < 0) || aufgabe.gemischt_nenner != en || rest >= en || ganz * en + rest != std::llabs(ez))
        return fehler() << "mixed form " << (aufgabe.gemischt_negativ ? "-" : "") << ganz << ' ' << rest << '/' << aufgabe.gemischt_nenner;

    return ::testing::AssertionSuccess();
}

// Seeds the generator afresh for each test, so the draws don't depend on which tests ran before.
// It does not clear aufgabe; tests that need clean fields see to that themselves.
class Erzeuger : public ::testing::Test {
protected:
    void SetUp() override
    {
        primzahlen_berechnen();
        rtl::RandSeed(20240613);
    }
};

TEST_F(Erzeuger, EveryExerciseIsSolvedExactlyWithinItsBounds)
{
    constexpr int aufgaben_je_einstellung = 2000;
    for (const Uebungsart& art : uebungsarten) {
        for (uint8_t terme = 2; terme <= art.max_terme; ++terme) {
            for (int32_t gewaehlt : nennergrenzen) {
                // Limits raised to the same value are simply tested again: with multiplication and
                // 5 terms, 10 to 40 all run as 40.
                const int32_t grenze = grenze_nach_dialog(gewaehlt, terme, art.punkt);
                SCOPED_TRACE(::testing::Message() << art.name << ", " << int{terme} << " terms, limit " << grenze);
                // Collected separately for each setting, so a gap in one cannot be filled by
                // another.
                std::set<uint8_t> gesehen;
                std::set<int64_t> zaehler;
                for (int i = 0; i < aufgaben_je_einstellung; ++i) {
                    aufgabe_erzeugen(grenze, terme, art.strich, art.punkt);
                    ASSERT_TRUE(aufgabe_pruefen(art, terme, grenze)) << "exercise " << i;
                    gesehen.insert(aufgabe.anzeige_operation.begin(), aufgabe.anzeige_operation.begin() + terme - 1);
                    // The numerators as drawn: behind "/" the shown denominator.
                    for (int k = 1; k <= terme; ++k)
                        zaehler.insert(k > 1 && aufgabe.anzeige_operation[k - 1] == op_division ? aufgabe.anzeige_nenner[k]
                                                                                              : aufgabe.anzeige_zaehler[k]);
                }
                // The whole range of numerators turns up, both ends included.
                EXPECT_EQ(*zaehler.begin(), 1);
                // Two terms already give 4000 numerators for a range of at most 1 to 38, so a
                // missing end points to a wrong range and not to chance.
                EXPECT_EQ(*zaehler.rbegin(), grenze - grenze / 4);
                // Every operation of the drill turns up.
                const std::set<uint8_t> erwartet = art.strich && art.punkt ? std::set<uint8_t>{1, 2, 3, 4}
                                                   : art.strich           ? std::set<uint8_t>{1, 2}
                                                                          : std::set<uint8_t>{3, 4};
                EXPECT_EQ(gesehen, erwartet);
            }
        }
    }
}

// Pearson's statistic of observed counts against equal shares.
double chi_quadrat(const std::map<int, int>& zaehlung, int gesamt)
{
    // The number of classes is the size of the map, so values that never came up must be in it
    // with count 0. If one of five values is missing in 5000 draws and the rest have 1250 each,
    // the zero entry gives 1000 + 4 * 62.5 = 1250; without the entry the result would be 0.
    const double erwartet = static_cast<double>(gesamt) / static_cast<double>(zaehlung.size());
    double chi = 0;
    for (const auto& [wert, anzahl] : zaehlung) chi += (anzahl - erwartet) * (anzahl - erwartet) / erwartet;
    return chi;
}

// Generous: far beyond the 1e-5 quantile for up to five degrees of freedom.
constexpr double chi_schranke = 30.0;

// The admissible numbers are the composites up to the limit with at least laengste_kette prime
// factors, repeated ones counted. Limit 50 and a run of 5 leave 32 = 2^5 and 48 = 2^4 * 3. Where a
// single number is admissible the statistic is 0, and the membership check does the work.
TEST_F(Erzeuger, HauptnennerIsUniformOverTheAdmissibleNumbers)
{
    const struct {
        int32_t grenze;
        uint8_t laengste_kette;
        std::set<int> zulaessig;
    } faelle[] = {
        {10, 0, {4, 6, 8, 9, 10}}, {10, 1, {4, 6, 8, 9, 10}}, {10, 2, {4, 6, 8, 9, 10}}, {10, 3, {8}},
        {20, 4, {16}},             {40, 5, {32}},             {50, 5, {32, 48}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(::testing::Message() << "limit " << f.grenze << ", longest run " << int{f.laengste_kette});
        // hauptnenner_waehlen takes the longest run from aufgabe and not as an argument, so it
        // must be set before the draws.
        aufgabe.laengste_kette = f.laengste_kette;
        std::map<int, int> zaehlung;
        for (int z : f.zulaessig) zaehlung[z] = 0;
        const int gesamt = 1000 * static_cast<int>(f.zulaessig.size());
        for (int i = 0; i < gesamt; ++i) {
            const int r = hauptnenner_waehlen(f.grenze);
            ASSERT_TRUE(f.zulaessig.count(r)) << r;
            ++zaehlung[r];
            // The factors of the number drawn are left for the runs.
            int produkt = 1;
            for (int j = 1; j <= f.laengste_kette; ++j) produkt *= aufgabe.primfaktoren[j].faktor;
            ASSERT_EQ(r % produkt, 0);
        }
        EXPECT_LT(chi_quadrat(zaehlung, gesamt), chi_schranke);
    }
}

// Expects 1 and 12 as often as the divisors between them: 1200 rounds of 5 terms give 6000 draws,
// 1000 for each of the 6 divisors.
TEST_F(Erzeuger, StrichnennerIsUniformOverTheDivisors)
{
    aufgabe_loeschen();
    std::map<int, int> zaehlung{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {6, 0}, {12, 0}};
    constexpr int durchgaenge = 1200;
    for (int i = 0; i < durchgaenge; ++i) {
        strichnenner_waehlen(12, 5);
        for (int k = 1; k <= 5; ++k) {
            ASSERT_TRUE(zaehlung.count(aufgabe.term_nenner[k])) << aufgabe.term_nenner[k];
            ++zaehlung[aufgabe.term_nenner[k]];
        }
    }
    EXPECT_LT(chi_quadrat(zaehlung, 5 * durchgaenge), chi_schranke);
}

TEST_F(Erzeuger, RunsDrawDistinctSmallestFactorsInRandomOrder)
{
    // 2 * 3 * 5 + 4 * 5 with hauptnenner 30: the long run takes 2, 3 and 5 in
    // some order, the short one two of them, each afresh.
    std::map<int, int> reihenfolgen;
    constexpr int durchgaenge = 3000;
    for (int i = 0; i < durchgaenge; ++i) {
        aufgabe_loeschen();
        // The runs are entered by hand as first and last term. The factors of 30 must be counted
        // before kettennenner_waehlen, which gets all its input from aufgabe.
        aufgabe.ketten_anzahl = 2;
        aufgabe.ketten[1] = {1, 3};
        aufgabe.ketten[2] = {4, 5};
        aufgabe.laengste_kette = 3;
        primfaktoren_zaehlen(30);
        kettennenner_waehlen();
        const auto& n = aufgabe.term_nenner;
        std::vector<int> erste{n[1], n[2], n[3]};
        std::sort(erste.begin(), erste.end());
        ASSERT_EQ(erste, (std::vector<int>{2, 3, 5}));
        ASSERT_NE(n[4], n[5]);
        // Two different factors of 30 multiply to 6, 10 or 15, each a divisor of 30.
        ASSERT_TRUE(30 % (n[4] * n[5]) == 0) << n[4] << ", " << n[5];
        // Packs the order into one key, 2, 3, 5 becoming 235; single digits keep the keys
        // distinct.
        ++reihenfolgen[n[1] * 100 + n[2] * 10 + n[3]];
    }
    // This map starts empty, so an order that never came up would be missing from the statistic;
    // the count of 3! = 6 rules that out.
    EXPECT_EQ(reihenfolgen.size(), 6u);
    EXPECT_LT(chi_quadrat(reihenfolgen, durchgaenge), chi_schranke);
}

TEST_F(Erzeuger, AdditionDrillIgnoresRunsOfAnEarlierMixedExercise)
{
    // Leave a run of three behind, which would admit only 8 with limit 10.
    do {
        // Repeats until both operations are "*" or "/", which joins all three terms into one run.
        aufgabe_erzeugen(10, 3, true, true);
    } while (aufgabe.laengste_kette < 3);

    std::map<int, int> zaehlung{{4, 0}, {6, 0}, {8, 0}, {9, 0}, {10, 0}};
    constexpr int gesamt = 5000;
    for (int i = 0; i < gesamt; ++i) {
        aufgabe_erzeugen(10, 2, true, false);
        ASSERT_TRUE(zaehlung.count(aufgabe.hauptnenner)) << aufgabe.hauptnenner;
        ++zaehlung[aufgabe.hauptnenner];
    }
    EXPECT_LT(chi_quadrat(zaehlung, gesamt), chi_schranke);
}

// Without "+" and "-" the three terms always form one run, and 8 = 2 * 2 * 2 is the only number up
// to 10 with three prime factors.
TEST_F(Erzeuger, ThreeFactorsBelowTenLeaveOnlyEight)
{
    for (int i = 0; i < 500; ++i) {
        aufgabe_erzeugen(10, 3, false, true);
        ASSERT_EQ(aufgabe.hauptnenner, 8);
        // Every working denominator is 2; behind "/" the pupil sees it on top.
        for (int k = 1; k <= 3; ++k) {
            const bool geteilt = k > 1 && aufgabe.anzeige_operation[k - 1] == op_division;
            ASSERT_EQ(geteilt ? aufgabe.anzeige_zaehler[k] : aufgabe.anzeige_nenner[k], 2u) << "term " << k;
        }
    }
}

} // namespace
