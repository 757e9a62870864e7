// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Unit4::aufgabe_erzeugen under arbitrary seeds and every argument the
// dialogs can pass. Each input generates a few exercises in a row, as the
// exercise window does, so that what one exercise leaves behind meets the
// next. Every exercise must keep the generator's promises about the shown
// terms, and its solution must be the exact value of what the pupil sees,
// computed here over the shown copy with plain rational arithmetic.
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "engine/unit4.h"
#include "platform/rtl.h"

namespace {

using Unit4::aufgabe;

struct Aufruf {
    uint64_t seed;
    int32_t max_nenner;
    uint8_t terme;
    bool strich;
    bool punkt;
};

// The limits that the options dialog offers.
constexpr int32_t nenner_liste[] = {10, 15, 20, 30, 40, 50};

[[noreturn]] void verstoss(const Aufruf& a, const char* was)
{
    std::fprintf(stderr, "fuzz_aufgabe: %s\n  seed %" PRIu64 ", max_nenner %d, terme %u, strich %d, punkt %d\n", was,
                 a.seed, static_cast<int>(a.max_nenner), static_cast<unsigned>(a.terme), a.strich, a.punkt);
    std::fprintf(stderr, "  hauptnenner %u, shown:", static_cast<unsigned>(aufgabe.hauptnenner));
    for (int k = 1; k <= a.terme; ++k) {
        if (k > 1) std::fprintf(stderr, " %s", Unit4::rechenzeichen[aufgabe.anzeige_operation[k - 1]].c_str());
        std::fprintf(stderr, " %" PRIu32 "/%u", aufgabe.anzeige_zaehler[k], static_cast<unsigned>(aufgabe.anzeige_nenner[k]));
    }
    std::fprintf(stderr, "  =  %" PRId32 "/%u\n", aufgabe.ergebnis_zaehler, static_cast<unsigned>(aufgabe.ergebnis_nenner));
    std::abort();
}

void pruefe(bool bedingung, const Aufruf& a, const char* was)
{
    if (!bedingung) verstoss(a, was);
}

bool ist_prim(uint32_t n)
{
    if (n < 2) return false;
    for (uint32_t t = 2; t * t <= n; ++t) {
        if (n % t == 0) return false;
    }
    return true;
}

// Prime factors with multiplicity, ascending.
std::vector<uint32_t> zerlegen(uint32_t n)
{
    std::vector<uint32_t> faktoren;
    for (uint32_t p = 2; n > 1; ++p) {
        while (n % p == 0) {
            faktoren.push_back(p);
            n /= p;
        }
    }
    return faktoren;
}

// An exact fraction, always in lowest terms with a positive denominator.
struct Rational {
    __int128 z = 0;
    __int128 n = 1;

    Rational(__int128 zaehler, __int128 nenner) : z(zaehler), n(nenner)
    {
        if (n < 0) {
            z = -z;
            n = -n;
        }
        const auto betrag = [](__int128 v) { return static_cast<uint64_t>(v < 0 ? -v : v); };
        const __int128 g = std::gcd(betrag(z), betrag(n));
        z /= g;
        n /= g;
    }
};

Rational operator+(Rational a, Rational b) { return {a.z * b.n + b.z * a.n, a.n * b.n}; }
Rational operator-(Rational a, Rational b) { return {a.z * b.n - b.z * a.n, a.n * b.n}; }
Rational operator*(Rational a, Rational b) { return {a.z * b.z, a.n * b.n}; }
Rational operator/(Rational a, Rational b) { return {a.z * b.n, a.n * b.z}; }

// The shown exercise read with × and / before + and −, left to right.
Rational wert_der_anzeige(uint8_t terme)
{
    auto term = [](int k) { return Rational(aufgabe.anzeige_zaehler[k], aufgabe.anzeige_nenner[k]); };
    Rational summe(0, 1);
    uint8_t vorzeichen = Unit4::op_addition;
    Rational produkt = term(1);
    for (int k = 2; k <= terme; ++k) {
        const uint8_t op = aufgabe.anzeige_operation[k - 1];
        if (op == Unit4::op_multiplikation) {
            produkt = produkt * term(k);
        } else if (op == Unit4::op_division) {
            produkt = produkt / term(k);
        } else {
            summe = vorzeichen == Unit4::op_addition ? summe + produkt : summe - produkt;
            vorzeichen = op;
            produkt = term(k);
        }
    }
    return vorzeichen == Unit4::op_addition ? summe + produkt : summe - produkt;
}

void pruefe_aufgabe(const Aufruf& a)
{
    const uint32_t obergrenze = static_cast<uint32_t>(a.max_nenner - a.max_nenner / 4);
    const uint32_t h = aufgabe.hauptnenner;

    pruefe(h >= 4 && h <= static_cast<uint32_t>(a.max_nenner) && !ist_prim(h), a,
           "hauptnenner is not a composite number within the limit");

    // Operation codes of the drill kind only.
    for (int i = 1; i < a.terme; ++i) {
        const uint8_t op = aufgabe.anzeige_operation[i];
        const bool additiv = op == Unit4::op_addition || op == Unit4::op_subtraktion;
        const bool multiplikativ = op == Unit4::op_multiplikation || op == Unit4::op_division;
        pruefe((additiv && a.strich) || (multiplikativ && a.punkt), a, "operation code outside the drill kind");
    }
    // Shown entries past the last term were cleared.
    for (int k = a.terme + 1; k <= 5; ++k)
        pruefe(aufgabe.anzeige_zaehler[k] == 0 && aufgabe.anzeige_nenner[k] == 0, a, "shown term past the last one");

    // The runs as the pupil sees them: maximal stretches joined by * and /.
    auto multiplikativ_vor = [&](int k) { return k > 1 && aufgabe.anzeige_operation[k - 1] >= Unit4::op_multiplikation; };
    auto multiplikativ_nach = [&](int k) { return k < a.terme && aufgabe.anzeige_operation[k] >= Unit4::op_multiplikation; };
    int laengste = a.punkt ? 1 : 0;
    for (int k = 1; k <= a.terme;) {
        int ende = k;
        while (multiplikativ_nach(ende)) ++ende;
        if (ende > k && ende - k + 1 > laengste) laengste = ende - k + 1;
        k = ende + 1;
    }
    pruefe(aufgabe.laengste_kette == laengste, a, "laengste_kette does not match the shown runs");

    const std::vector<uint32_t> faktoren = zerlegen(h);
    pruefe(faktoren.size() >= static_cast<std::size_t>(laengste), a, "hauptnenner has fewer factors than the longest run");
    // A run's working denominators are distinct entries among the
    // laengste smallest factors, so this pool is drawn from per run.
    std::vector<uint32_t> pool;

    for (int k = 1; k <= a.terme; ++k) {
        const uint32_t z = aufgabe.anzeige_zaehler[k];
        const uint32_t n = aufgabe.anzeige_nenner[k];
        const bool in_kette = multiplikativ_vor(k) || multiplikativ_nach(k);
        if (!multiplikativ_vor(k)) pool.assign(faktoren.begin(), faktoren.begin() + (in_kette ? laengste : 0));

        uint32_t arbeitsnenner = 0;
        if (!in_kette) {
            pruefe(z >= 1 && z <= obergrenze, a, "numerator outside 1..obergrenze");
            pruefe(n >= 1 && h % n == 0, a, "denominator does not divide hauptnenner");
            continue;
        }
        // Only a term behind "/" is shown as a reciprocal; the first term has
        // nothing in front and must look like any other factor.
        if (k > 1 && aufgabe.anzeige_operation[k - 1] == Unit4::op_division) {
            pruefe(n >= 1 && n <= obergrenze, a, "reciprocal's denominator outside 1..obergrenze");
            arbeitsnenner = z;
        } else {
            pruefe(z >= 1 && z <= obergrenze, a, "numerator in a run outside 1..obergrenze");
            arbeitsnenner = n;
        }
        pruefe(ist_prim(arbeitsnenner) && h % arbeitsnenner == 0, a, "a run's term is not over a prime factor of hauptnenner");
        bool gefunden = false;
        for (auto it = pool.begin(); it != pool.end(); ++it) {
            if (*it == arbeitsnenner) {
                pool.erase(it);
                gefunden = true;
                break;
            }
        }
        pruefe(gefunden, a, "a run's denominators are not distinct among the smallest factors of hauptnenner");
    }

    // The solution is the exact value of the shown exercise, reduced.
    const Rational wert = wert_der_anzeige(a.terme);
    pruefe(wert.z == aufgabe.ergebnis_zaehler && wert.n == aufgabe.ergebnis_nenner, a,
           "solution is not the reduced value of the shown exercise");
    pruefe(h % aufgabe.ergebnis_nenner == 0, a, "solution's denominator does not divide hauptnenner");
}

void pruefe_gemischt(int32_t zaehler, uint16_t nenner, const Aufruf& a)
{
    Unit4::gemischt_darstellen(zaehler, nenner);
    const int64_t betrag = zaehler < 0 ? -int64_t(zaehler) : int64_t(zaehler);
    pruefe(aufgabe.gemischt_negativ == (zaehler < 0) && aufgabe.gemischt_ganz == betrag / nenner &&
               aufgabe.gemischt_zaehler == betrag % nenner && aufgabe.gemischt_nenner == nenner,
           a, "gemischt_darstellen gives another mixed number");
}

Aufruf naechster_aufruf(FuzzedDataProvider& fdp, uint64_t seed)
{
    Aufruf a{};
    a.seed = seed;
    switch (fdp.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: a.strich = true; break;
    case 1: a.punkt = true; break;
    default: a.strich = a.punkt = true; break;
    }
    // Mostly what the dialogs pass; sometimes any limit the engine accepts
    // (4..50, at least 2^terme with * and /), and five terms for * and /.
    const bool weit = fdp.ConsumeIntegralInRange<int>(0, 7) == 0;
    const int hoechste_terme = a.punkt && !a.strich && !weit ? 3 : 5;
    a.terme = static_cast<uint8_t>(fdp.ConsumeIntegralInRange<int>(2, hoechste_terme));
    if (weit) {
        a.max_nenner = fdp.ConsumeIntegralInRange<int32_t>(a.punkt ? 1 << a.terme : 4, 50);
    } else {
        a.max_nenner = fdp.PickValueInArray(nenner_liste);
        // The options dialog raises the limit to the first entry of at least
        // 2^terme when * and / may occur.
        if (a.punkt) {
            for (int32_t m : nenner_liste) {
                if (m >= (1 << a.terme)) {
                    if (a.max_nenner < m) a.max_nenner = m;
                    break;
                }
            }
        }
    }
    return a;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Unit4::primzahlen_berechnen();
    Unit4::rechenzeichen_setzen();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzedDataProvider fdp(data, size);
    const uint64_t seed = fdp.ConsumeIntegral<uint64_t>();
    rtl::RandSeed(seed);

    const int anzahl = fdp.ConsumeIntegralInRange<int>(1, 4);
    for (int i = 0; i < anzahl; ++i) {
        const Aufruf a = naechster_aufruf(fdp, seed);

        // The generator leaves the mixed form to the exercise window.
        const Unit4::gemischte_zahl vorher{aufgabe.gemischt_negativ, aufgabe.gemischt_ganz, aufgabe.gemischt_zaehler,
                                           aufgabe.gemischt_nenner};
        Unit4::aufgabe_erzeugen(a.max_nenner, a.terme, a.strich, a.punkt);
        pruefe(aufgabe.gemischt_negativ == vorher.gemischt_negativ && aufgabe.gemischt_ganz == vorher.gemischt_ganz &&
                   aufgabe.gemischt_zaehler == vorher.gemischt_zaehler &&
                   aufgabe.gemischt_nenner == vorher.gemischt_nenner,
               a, "aufgabe_erzeugen changed the mixed form");

        pruefe_aufgabe(a);
        pruefe_gemischt(aufgabe.ergebnis_zaehler, aufgabe.ergebnis_nenner, a);
    }

    // Any fraction the mixed form may be asked for, the extremes included.
    const Aufruf ohne{seed, 0, 0, false, false};
    pruefe_gemischt(fdp.ConsumeIntegral<int32_t>(), fdp.ConsumeIntegralInRange<uint16_t>(1, UINT16_MAX), ohne);
    return 0;
}
