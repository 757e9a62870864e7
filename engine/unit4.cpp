// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/unit4.h"

namespace Unit4 {

// The one exercise that generator and solver share: the functions below pass their results on
// through its fields, so their order matters and a new exercise overwrites the last. Entries count
// from 1, and term_operation[k] holds the sign in front of term k, so entry 1 stays op_keine.
aufgabe_t aufgabe{};
rtl::Array<uint16_t, 1, anzahl_primzahlen> primzahlen{};
rtl::Array<std::string, 0, 4> rechenzeichen{};

// The main menu sets these before it opens the options dialog. The generator's parameters of the
// same names hide them inside its functions.
bool strichrechnung = false;
bool punktrechnung = false;
uint8_t max_terme = 0;
std::string optionen_titel;
std::string uebung_titel;

namespace {

// "A random integer from 1 to obergrenze".
int32_t zufall_ab_eins(int32_t obergrenze)
{
    return 1 + rtl::Random(obergrenze);
}

// The operation behind term k; past the last term there is none, also for
// five terms, where term_operation has no entry 6.
uint8_t operation_dahinter(uint8_t k, uint8_t terme)
{
    return k < terme ? aufgabe.term_operation[k + 1] : op_keine;
}

} // namespace

// ---------------------------------------------------------------- tables

void primzahlen_berechnen()
{
    // Must run before anything that tests or factors a number, because unfilled entries are 0 and
    // would end up as divisors.
    int anzahl = 1;
    primzahlen[1] = 2;
    // Trial division by the primes found so far: 9 passes 2, fails at 3 and stays out. The last
    // entry is 997.
    for (uint16_t kandidat = 3; kandidat <= 999; ++kandidat) {
        bool prim = true;
        for (int i = 1; i <= anzahl; ++i) {
            if (kandidat % primzahlen[i] == 0) {
                prim = false;
                break;
            }
        }
        if (prim) primzahlen[++anzahl] = kandidat;
    }
}

void rechenzeichen_setzen()
{
    // One sign per code, in code order after the empty one for op_keine.
    static constexpr char zeichen[] = "+-*/";
    rechenzeichen[op_keine].clear();
    for (int code = op_addition; code <= op_division; ++code) rechenzeichen[code].assign(1, zeichen[code - 1]);
}

// Reliable only within the table's range: a number above its last entry comes back false, prime or
// not.
bool ist_primzahl(uint16_t zahl)
{
    if (zahl <= 1) return false;
    // The table ascends, so the search may stop at the first larger entry;
    // the generator asks this for every candidate denominator.
    for (int i = 1; i <= anzahl_primzahlen; ++i) {
        if (primzahlen[i] == zahl) return true;
        if (primzahlen[i] > zahl) return false;
    }
    return false;
}

// Stores the prime factors in ascending order, repeats included, and returns how many there are:
// 12 leaves 2, 2, 3 and gives 3. Each entry is also marked unused again for kettennenner_waehlen.
// 0 and 1 give 0 and store nothing.
uint8_t primfaktoren_zaehlen(uint16_t zahl)
{
    uint16_t rest = zahl;
    uint8_t anzahl = 0;
    int index = 1;
    while (rest > 1) {
        const uint16_t p = primzahlen[index];
        if (rest % p == 0) {
            rest = static_cast<uint16_t>(rest / p);
            ++anzahl;
            aufgabe.primfaktoren[anzahl] = primfaktor{p, false};
        } else {
            // Moves on only when the prime no longer divides, which is how repeated factors are
            // found.
            ++index;
        }
    }
    return anzahl;
}

// The result is 16 bits wide, so powers of 2 fit up to exponent 15. Exponent 0 gives 1.
uint16_t potenz(uint8_t basis, uint8_t exponent)
{
    uint16_t ergebnis = 1;
    for (uint8_t i = 0; i < exponent; ++i) ergebnis = static_cast<uint16_t>(ergebnis * basis);
    return ergebnis;
}

// ---------------------------------------------------------------- generator

void aufgabe_erzeugen(int32_t max_nenner, uint8_t terme, bool strichrechnung, bool punktrechnung)
{
    // A run of L terms needs L prime factors in hauptnenner, hence 2^L of it.
    do {
        // Draws again until the longest run fits the limit: with limit 10, a run of three passes
        // (8) and one of four does not (16). In the pure multiplication drill the run always spans
        // all terms, so the limit must be at least 2^terme or this never ends.
        aufgabe_loeschen();
        operationen_waehlen(strichrechnung, punktrechnung, terme);
    } while (potenz(2, aufgabe.laengste_kette) > max_nenner);

    aufgabe.hauptnenner = hauptnenner_waehlen(max_nenner);
    if (strichrechnung) strichnenner_waehlen(aufgabe.hauptnenner, terme);
    if (punktrechnung) kettennenner_waehlen();
    zaehler_waehlen(terme, max_nenner);
    // The pupil sees a division by the reciprocal of the factor the solver
    // multiplies with: flip for the shown copy, flip back for the solver.
    if (punktrechnung) kehrwerte_bilden(terme);
    anzeige_sichern(terme);
    if (punktrechnung) kehrwerte_bilden(terme);
    ergebnis_berechnen(terme, aufgabe.hauptnenner, punktrechnung);
}

// The zeros matter: summieren adds onto ergebnis_zaehler instead of setting it.
void aufgabe_loeschen()
{
    for (int k = 1; k <= 5; ++k) {
        aufgabe.term_zaehler[k] = 0;
        aufgabe.term_nenner[k] = 0;
        aufgabe.anzeige_zaehler[k] = 0;
        aufgabe.anzeige_nenner[k] = 0;
        aufgabe.term_operation[k] = op_keine;
    }
    aufgabe.ergebnis_zaehler = 0;
    aufgabe.ergebnis_nenner = 0;
}

// Draws the signs, then records each unbroken stretch of multiplications and divisions as a run of
// first and last term. For a + b * c * d - e that is one run from 2 to 4, of length 3. At least
// one of the two flags must be set.
void operationen_waehlen(bool strichrechnung, bool punktrechnung, uint8_t terme)
{
    const int32_t spanne = (strichrechnung ? 2 : 0) + (punktrechnung ? 2 : 0);
    // Codes 1..spanne; the multiplication drill lifts its 1 and 2 to 3 and 4.
    const int32_t versatz = spanne == 2 && punktrechnung ? 2 : 0;
    for (uint8_t k = 2; k <= terme; ++k) aufgabe.term_operation[k] = static_cast<uint8_t>(zufall_ab_eins(spanne) + versatz);

    if (!punktrechnung) {
        aufgabe.ketten_anzahl = 0;
        aufgabe.laengste_kette = 0;
        return;
    }

    aufgabe.ketten_anzahl = 0;
    bool offen = false;
    for (uint8_t i = 1; i < terme; ++i) {
        const uint8_t c = aufgabe.term_operation[i + 1];
        if (c >= op_multiplikation && !offen) {
            ++aufgabe.ketten_anzahl;
            aufgabe.ketten[aufgabe.ketten_anzahl].anfang = i;
            offen = true;
        } else if (c < op_multiplikation && offen) {
            aufgabe.ketten[aufgabe.ketten_anzahl].ende = i;
            offen = false;
        }
    }
    // The loop closes a run only at a later plus or minus, so one that reaches the last term is
    // closed here.
    if (offen) aufgabe.ketten[aufgabe.ketten_anzahl].ende = terme;

    // A mixed exercise that drew no run still counts as length 1; without multiplication the
    // length is 0.
    aufgabe.laengste_kette = 1;
    for (int r = 1; r <= aufgabe.ketten_anzahl; ++r) {
        const kette& k = aufgabe.ketten[r];
        const uint8_t laenge = static_cast<uint8_t>(k.ende - k.anfang + 1);
        if (laenge > aufgabe.laengste_kette) aufgabe.laengste_kette = laenge;
    }
}

// Draws until the number is composite and has enough prime factors for the longest run: for length
// 3, 12 passes and 10 does not. The limit must be at least 4, the smallest composite.
uint16_t hauptnenner_waehlen(int32_t max_nenner)
{
    for (;;) {
        const auto r = static_cast<uint16_t>(zufall_ab_eins(max_nenner));
        if (ist_primzahl(r)) continue;
        if (r <= 1) continue;
        // Also leaves the factors of the accepted number in primfaktoren.
        if (primfaktoren_zaehlen(r) < aufgabe.laengste_kette) continue;
        return r;
    }
}

// Gives terms outside the runs a random divisor of hauptnenner, 1 and hauptnenner itself included.
// The last term of a run gets one too, which kettennenner_waehlen then replaces, so that function
// must come second.
void strichnenner_waehlen(uint16_t hauptnenner, uint8_t terme)
{
    for (uint8_t k = 1; k <= terme; ++k) {
        if (operation_dahinter(k, terme) >= op_multiplikation) continue;
        int32_t c;
        do {
            c = zufall_ab_eins(hauptnenner);
        } while (hauptnenner % c != 0);
        aufgabe.term_nenner[k] = static_cast<uint16_t>(c);
    }
}

// Each term of a run takes a different entry of primfaktoren, so the product of a run's
// denominators divides hauptnenner. With 12 and a run of three they are 2, 2 and 3 in some order.
void kettennenner_waehlen()
{
    const uint8_t laenge = aufgabe.laengste_kette;
    for (int r = 1; r <= aufgabe.ketten_anzahl; ++r) {
        const kette k = aufgabe.ketten[r];
        for (int t = k.anfang; t <= k.ende; ++t) {
            int j;
            do {
                // Ends because no run has more terms than laenge, so an unused entry is left for
                // each.
                j = zufall_ab_eins(laenge);
            } while (aufgabe.primfaktoren[j].benutzt);
            aufgabe.term_nenner[t] = aufgabe.primfaktoren[j].faktor;
            aufgabe.primfaktoren[j].benutzt = true;
        }
        // Every run draws from the full set of factors again.
        for (int j = 1; j <= laenge; ++j) aufgabe.primfaktoren[j].benutzt = false;
    }
}

void zaehler_waehlen(uint8_t terme, int32_t max_nenner)
{
    // About three quarters of the limit: 50 gives 38, 10 gives 8.
    const int32_t obergrenze = max_nenner - max_nenner / 4;
    for (int k = 1; k <= terme; ++k) aufgabe.term_zaehler[k] = zufall_ab_eins(obergrenze);
}

// Swaps numerator and denominator of each divided term, so a second call undoes the first. A
// factor 7/2 is shown as division by 2/7. Numerators start at 1, so no denominator becomes 0.
void kehrwerte_bilden(uint8_t terme)
{
    for (int k = 1; k <= terme; ++k) {
        if (aufgabe.term_operation[k] != op_division) continue;
        // Numerators stay at most 38, so they fit the 16-bit denominator.
        const int32_t zaehler = aufgabe.term_zaehler[k];
        aufgabe.term_zaehler[k] = aufgabe.term_nenner[k];
        aufgabe.term_nenner[k] = static_cast<uint16_t>(zaehler);
    }
}

void anzeige_sichern(uint8_t terme)
{
    for (int k = 1; k <= terme; ++k) {
        aufgabe.anzeige_zaehler[k] = static_cast<uint32_t>(aufgabe.term_zaehler[k]);
        aufgabe.anzeige_nenner[k] = aufgabe.term_nenner[k];
    }
    // The shown copy holds the sign behind term i, one place lower than term_operation.
    for (int i = 1; i < terme; ++i) aufgabe.anzeige_operation[i] = aufgabe.term_operation[i + 1];
}

// ---------------------------------------------------------------- solver

void ergebnis_berechnen(uint8_t terme, uint16_t hauptnenner, bool punktrechnung)
{
    uint8_t d = terme;
    if (punktrechnung) d = ketten_zusammenfassen(terme);
    // Otherwise the terms left are joined by plus and minus only, and need the common denominator.
    if (d == 1) {
        // One run made up the whole exercise: its product is the value.
        aufgabe.ergebnis_zaehler = aufgabe.term_zaehler[1];
        aufgabe.ergebnis_nenner = aufgabe.term_nenner[1];
    } else {
        erweitern(d, hauptnenner);
        summieren(d);
        aufgabe.ergebnis_nenner = hauptnenner;
    }
    kuerzen(hauptnenner);
}

// Replaces each run by its product in the run's first place and returns the number of terms left;
// a + b * c * d - e becomes three. The sign in front of the run stays with the product. Divisions
// need no case of their own, as their terms already hold the reciprocal.
uint8_t ketten_zusammenfassen(uint8_t terme)
{
    uint8_t n = terme;
    for (int r = 1; r <= aufgabe.ketten_anzahl; ++r) {
        const uint8_t a = aufgabe.ketten[r].anfang;
        const uint8_t e = aufgabe.ketten[r].ende;
        int32_t zaehler = 1;
        uint16_t nenner = 1;
        for (int t = a; t <= e; ++t) {
            zaehler *= aufgabe.term_zaehler[t];
            nenner = static_cast<uint16_t>(nenner * aufgabe.term_nenner[t]);
        }
        aufgabe.term_zaehler[a] = zaehler;
        aufgabe.term_nenner[a] = nenner;
        const auto s = static_cast<uint8_t>(e - a);
        terme_verschieben(static_cast<uint8_t>(e + 1), n, s);
        n = static_cast<uint8_t>(n - s);
    }
    return n;
}

// Closes the gap behind a folded run. Copying upwards from erster reads each term before it is
// overwritten.
void terme_verschieben(uint8_t erster, uint8_t terme, uint8_t abstand)
{
    for (int t = erster; t <= terme; ++t) {
        aufgabe.term_zaehler[t - abstand] = aufgabe.term_zaehler[t];
        aufgabe.term_nenner[t - abstand] = aufgabe.term_nenner[t];
        aufgabe.term_operation[t - abstand] = aufgabe.term_operation[t];
    }
    // Runs behind the moved gap keep pointing at their own terms.
    for (int r = 1; r <= aufgabe.ketten_anzahl; ++r) {
        kette& k = aufgabe.ketten[r];
        // The run just folded and those before it stay as they are.
        if (k.anfang < erster) continue;
        k.anfang = static_cast<uint8_t>(k.anfang - abstand);
        k.ende = static_cast<uint8_t>(k.ende - abstand);
    }
}

void erweitern(uint8_t terme, uint16_t hauptnenner)
{
    for (int k = 1; k <= terme; ++k) {
        // Divides without remainder, since each denominator left is a divisor of hauptnenner.
        const int32_t faktor = hauptnenner / aufgabe.term_nenner[k];
        aufgabe.term_zaehler[k] = faktor * aufgabe.term_zaehler[k];
    }
}

void summieren(uint8_t terme)
{
    aufgabe.ergebnis_zaehler += aufgabe.term_zaehler[1];
    for (int k = 2; k <= terme; ++k) {
        if (aufgabe.term_operation[k] == op_addition) aufgabe.ergebnis_zaehler += aufgabe.term_zaehler[k];
        else if (aufgabe.term_operation[k] == op_subtraktion) aufgabe.ergebnis_zaehler -= aufgabe.term_zaehler[k];
    }
}

// Divides by each prime as long as it goes into both parts: 18/12 becomes 9/6, then 3/2. A
// numerator of 0 ends as 0/1. No prime above grenze can divide the denominator, so the search may
// stop there.
void kuerzen(uint16_t grenze)
{
    int index = 1;
    for (;;) {
        // Signed on purpose: a negative numerator must keep its sign.
        const int32_t p = primzahlen[index];
        if (aufgabe.ergebnis_zaehler % p == 0 && aufgabe.ergebnis_nenner % p == 0) {
            aufgabe.ergebnis_zaehler /= p;
            aufgabe.ergebnis_nenner = static_cast<uint16_t>(aufgabe.ergebnis_nenner / p);
            continue;
        }
        if (p > grenze || index == anzahl_primzahlen) return;
        ++index;
    }
}

// Splits into sign, whole part and remainder: -7/3 gives negative, 2 and 1/3. The denominator must
// not be 0.
void gemischt_darstellen(int32_t zaehler, uint16_t nenner)
{
    // Unsigned magnitude, so even the smallest int32 has one.
    const uint32_t betrag = zaehler < 0 ? 0u - static_cast<uint32_t>(zaehler) : static_cast<uint32_t>(zaehler);
    aufgabe.gemischt_negativ = zaehler < 0;
    aufgabe.gemischt_ganz = betrag / nenner;
    aufgabe.gemischt_zaehler = betrag - nenner * aufgabe.gemischt_ganz;
    aufgabe.gemischt_nenner = nenner;
}

} // namespace Unit4
