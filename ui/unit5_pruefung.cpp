// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/unit5_pruefung.h"

#include "platform/rtl.h"

namespace Unit5 {

bool wartet_auf_ergebnis = false;
uint32_t anzahl_richtig = 0;
uint32_t anzahl_aufgaben = 0;

bool antwort_pruefen(const std::string& zaehler_text, const std::string& nenner_text,
                     int32_t ergebnis_zaehler, uint16_t ergebnis_nenner)
{
    bool eingabefehler = false;
    // 64 bits, so that moving the sign of -2147483648 cannot overflow.
    int64_t zaehler = 0;
    int64_t nenner = 0;
    int32_t wert = 0;
    const bool zaehler_gelesen = rtl::TryStrToInt(zaehler_text, wert);
    if (zaehler_gelesen)
        zaehler = wert;
    else
        eingabefehler = true;
    if (rtl::TryStrToInt(nenner_text, wert))
        nenner = wert;
    else
        eingabefehler = true;

    if (nenner < 0) {
        zaehler = -zaehler;
        nenner = -nenner;
    }
    if (zaehler == 0) nenner = 1;
    // A whole number may be typed without a denominator; a numerator that is
    // not a number stays wrong.
    if (nenner_text.empty() && zaehler_gelesen) {
        nenner = 1;
        eingabefehler = false;
    }
    return !eingabefehler && zaehler == ergebnis_zaehler && nenner == ergebnis_nenner;
}

namespace {

using u128 = unsigned __int128;

// A positive binary floating-point value with a 64-bit significand.
struct Extended {
    uint64_t m; // 2^63 <= m < 2^64
    int e;      // value = m * 2^e
};

int bitLength(u128 v)
{
    int n = 0;
    while (v) {
        v >>= 1;
        ++n;
    }
    return n;
}

// Rounds num / den (both > 0, num < 2^100) to 64 significant bits, nearest
// with ties to even.
Extended roundQuotient(u128 num, u128 den)
{
    // Scale so that the integer quotient has 65 bits or more.
    int shift = 0;
    while (bitLength(num) < bitLength(den) + 66 && bitLength(num) < 127) {
        num <<= 1;
        --shift;
    }
    u128 q = num / den;
    const bool sticky = num % den != 0;
    int excess = bitLength(q) - 64;
    if (excess < 0) excess = 0;
    const u128 dropped = q & ((u128(1) << excess) - 1);
    u128 kept = q >> excess;
    if (excess > 0) {
        const u128 half = u128(1) << (excess - 1);
        const bool roundUp = dropped > half || (dropped == half && (sticky || (kept & 1)));
        if (roundUp) ++kept;
    }
    int e = shift + excess;
    if (kept >> 64) {
        kept >>= 1;
        ++e;
    }
    return {static_cast<uint64_t>(kept), e};
}

// Nearest integer of m * 2^e, halves to even.
uint64_t roundToInteger(Extended x)
{
    if (x.e >= 0) return x.m << x.e;
    const int s = -x.e;
    if (s > 64) return 0;
    const u128 m = x.m;
    const u128 kept = m >> s;
    const u128 rest = m & ((u128(1) << s) - 1);
    const u128 half = u128(1) << (s - 1);
    const bool roundUp = rest > half || (rest == half && (kept & 1));
    return static_cast<uint64_t>(kept + (roundUp ? 1 : 0));
}

} // namespace

uint32_t prozent(uint32_t richtig, uint32_t aufgaben)
{
    if (aufgaben == 0 || richtig == 0) return 0;
    const Extended quotient = roundQuotient(100, aufgaben);
    // The product of the 64-bit significand and a 32-bit count is exact in
    // 128 bits; rounding it back to 64 bits is a quotient by a power of two.
    const u128 exact = u128(quotient.m) * richtig;
    const int len = bitLength(exact);
    Extended product;
    if (len <= 64) {
        Extended p{static_cast<uint64_t>(exact), quotient.e};
        while (!(p.m >> 63)) {
            p.m <<= 1;
            --p.e;
        }
        product = p;
    } else {
        const int excess = len - 64;
        Extended p = roundQuotient(exact, u128(1) << excess);
        p.e += quotient.e + excess;
        product = p;
    }
    return static_cast<uint32_t>(roundToInteger(product));
}

std::string statistik_text(uint32_t richtig, uint32_t aufgaben)
{
    return rtl::IntToStr(richtig) + " von " + rtl::IntToStr(aufgaben) + " gleich " +
           rtl::IntToStr(prozent(richtig, aufgaben)) + "%";
}

namespace {

// A number from 1 to 999999 as one German word, lower case, with "ein" for
// a final one ("einundzwanzig", "einhundertein").
std::string zahl_wort(uint32_t n)
{
    static const char* const einer[] = {"", "ein", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"};
    static const char* const zehn_bis[] = {"zehn",     "elf",      "zwölf",     "dreizehn", "vierzehn",
                                           "fünfzehn", "sechzehn", "siebzehn", "achtzehn", "neunzehn"};
    static const char* const zehner[] = {"",        "",        "zwanzig", "dreißig", "vierzig",
                                         "fünfzig", "sechzig", "siebzig", "achtzig", "neunzig"};
    const auto unter_hundert = [&](uint32_t k) -> std::string {
        if (k < 10) return einer[k];
        if (k < 20) return zehn_bis[k - 10];
        return std::string(k % 10 ? einer[k % 10] : "") + (k % 10 ? "und" : "") + zehner[k / 10];
    };
    const auto unter_tausend = [&](uint32_t k) -> std::string {
        return (k >= 100 ? std::string(einer[k / 100]) + "hundert" : std::string()) + unter_hundert(k % 100);
    };
    return (n >= 1000 ? unter_tausend(n / 1000) + "tausend" : std::string()) + unter_tausend(n % 1000);
}

} // namespace

std::string nenner_wort(uint32_t nenner)
{
    if (nenner == 2) return "Halbe";
    if (nenner == 100) return "Hundertstel";
    if (nenner == 1000) return "Tausendstel";
    // Up to 19 the ending is "tel" on the number, with "drit", "sieb" and
    // "ach" for 3, 7 and 8; from 20 it is "stel".
    const uint32_t rest = nenner % 100;
    std::string wort;
    if (rest == 0 || rest >= 20) {
        wort = zahl_wort(nenner) + "stel";
    } else {
        const char* stamm = rest == 3 ? "drit" : rest == 7 ? "sieb" : rest == 8 ? "ach" : nullptr;
        wort = (nenner > rest ? zahl_wort(nenner - rest) : std::string()) + (stamm ? stamm : zahl_wort(rest)) + "tel";
    }
    wort[0] = static_cast<char>(wort[0] - 'a' + 'A');
    return wort;
}

std::string bruch_gesprochen(int64_t zaehler, uint32_t nenner)
{
    const std::string vorzeichen = zaehler < 0 ? "minus " : "";
    const uint64_t betrag = zaehler < 0 ? uint64_t(-(zaehler + 1)) + 1 : uint64_t(zaehler);
    std::string text = vorzeichen + std::to_string(betrag);
    if (nenner == 1 || nenner == 0) return text;
    if (nenner == 2 && betrag == 1) return text + " Halb";
    return text + " " + nenner_wort(nenner);
}

std::string gemischt_gesprochen(bool negativ, uint32_t ganz, uint32_t zaehler, uint32_t nenner)
{
    if (ganz == 0 && zaehler == 0) return "0";
    std::string text = negativ ? "minus " : "";
    if (ganz != 0) text += std::to_string(ganz);
    if (zaehler != 0 && nenner > 1) text += (ganz != 0 ? " und " : "") + bruch_gesprochen(zaehler, nenner);
    return text;
}

std::string statistik_gesprochen(uint32_t richtig, uint32_t aufgaben)
{
    return rtl::IntToStr(richtig) + " von " + rtl::IntToStr(aufgaben) + " gleich " +
           rtl::IntToStr(prozent(richtig, aufgaben)) + " Prozent";
}

std::string bruch_kompakt(int64_t zaehler, uint32_t nenner)
{
    return std::to_string(zaehler) + "/" + std::to_string(nenner);
}

std::string gemischt_kompakt(bool negativ, uint32_t ganz, uint32_t zaehler, uint32_t nenner)
{
    if (ganz == 0 && zaehler == 0) return "0";
    std::string text = negativ ? "-" : "";
    if (ganz != 0) text += std::to_string(ganz);
    if (zaehler != 0 && nenner > 1) text += (ganz != 0 ? " " : "") + bruch_kompakt(zaehler, nenner);
    return text;
}

std::string statistik_kompakt(uint32_t richtig, uint32_t aufgaben)
{
    return rtl::IntToStr(richtig) + " von " + rtl::IntToStr(aufgaben) + " = " +
           rtl::IntToStr(prozent(richtig, aufgaben)) + "%";
}

} // namespace Unit5
