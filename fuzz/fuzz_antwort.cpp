// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Unit5::antwort_pruefen on arbitrary field texts and reduced solutions,
// judged by an oracle that compares fractions instead of following the
// check's steps: the answer is right exactly when both fields convert (an
// empty denominator field meaning 1), and the typed fraction either is 0 for
// the solution 0 or has the solution's value with the solution's denominator
// up to its sign.
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/strtoint_modell.h"
#include "ui/unit5_pruefung.h"

namespace {

struct Bruch {
    int32_t zaehler;
    uint16_t nenner;
};

// Reduces z/n (n != 0) with a positive denominator, or nothing when the
// result does not fit the solution's widths.
std::optional<Bruch> gekuerzt(__int128 z, __int128 n)
{
    if (n < 0) {
        z = -z;
        n = -n;
    }
    const auto betrag = [](__int128 v) { return static_cast<uint64_t>(v < 0 ? -v : v); };
    const uint64_t g = std::gcd(betrag(z), betrag(n));
    z /= g;
    n /= g;
    if (z < INT32_MIN || z > INT32_MAX || n > UINT16_MAX) return std::nullopt;
    return Bruch{static_cast<int32_t>(z), static_cast<uint16_t>(n)};
}

bool erwartet_richtig(const std::string& zaehler_text, const std::string& nenner_text, Bruch loesung)
{
    const std::optional<int32_t> z = fuzz::strtoint_modell(zaehler_text);
    const std::optional<int32_t> n =
        nenner_text.empty() ? std::optional<int32_t>(1) : fuzz::strtoint_modell(nenner_text);
    if (!z || !n) return false;
    // 0 over anything, 0 included, is the solution 0.
    if (*z == 0) return loesung.zaehler == 0;
    // Same value, and the same denominator apart from the sign: as the
    // solution is reduced, that is the reduced fraction itself.
    const __int128 links = __int128(*z) * loesung.nenner;
    const __int128 rechts = __int128(loesung.zaehler) * *n;
    const __int128 n_betrag = *n < 0 ? -__int128(*n) : __int128(*n);
    return links == rechts && n_betrag == loesung.nenner;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzedDataProvider fdp(data, size);
    const uint8_t modus = fdp.ConsumeIntegral<uint8_t>();
    const std::string zaehler_text = fdp.ConsumeRandomLengthString(40);
    const std::string nenner_text = fdp.ConsumeRandomLengthString(40);

    // The solution: from the bytes (mode 0 anything, mode 4 the sizes the
    // exercises produce), or, so that right answers and near misses are
    // frequent, from the typed answer itself: as it is (mode 1), with its
    // sign turned (mode 2), or squeezed into the solution's 32/16-bit fields
    // the way a careless check would store it (mode 3). Each is brought to
    // lowest terms, as the engine's solutions are.
    const int modus_art = modus % 5;
    std::optional<Bruch> loesung;
    if (modus_art >= 1 && modus_art <= 3) {
        const std::optional<int32_t> z = fuzz::strtoint_modell(zaehler_text);
        const std::optional<int32_t> n =
            nenner_text.empty() ? std::optional<int32_t>(1) : fuzz::strtoint_modell(nenner_text);
        if (z && *z == 0) {
            loesung = Bruch{0, 1};
        } else if (z && n && *n != 0) {
            __int128 tz = *z;
            __int128 tn = *n;
            if (tn < 0) {
                tz = -tz;
                tn = -tn;
            }
            if (modus_art == 2) tz = -tz;
            if (modus_art == 3) {
                tz = static_cast<int32_t>(static_cast<uint32_t>(tz));
                tn = static_cast<uint16_t>(tn);
            }
            if (tn != 0 && tz != 0) loesung = gekuerzt(tz, tn);
        }
    }
    if (!loesung) {
        const int32_t z = modus_art == 4 ? fdp.ConsumeIntegralInRange<int32_t>(-80000000, 80000000)
                                         : fdp.ConsumeIntegral<int32_t>();
        const uint16_t n = modus_art == 4 ? fdp.ConsumeIntegralInRange<uint16_t>(1, 50)
                                          : fdp.ConsumeIntegralInRange<uint16_t>(1, UINT16_MAX);
        // Always fits: reducing only makes both parts smaller.
        loesung = z == 0 ? Bruch{0, 1} : gekuerzt(z, n);
    }

    const bool richtig = Unit5::antwort_pruefen(zaehler_text, nenner_text, loesung->zaehler, loesung->nenner);
    if (richtig != erwartet_richtig(zaehler_text, nenner_text, *loesung)) {
        std::fprintf(stderr, "fuzz_antwort: \"%s\" over \"%s\" against %" PRId32 "/%u marked %s\n",
                     fuzz::sichtbar(zaehler_text).c_str(), fuzz::sichtbar(nenner_text).c_str(), loesung->zaehler,
                     static_cast<unsigned>(loesung->nenner), richtig ? "right" : "wrong");
        std::abort();
    }
    return 0;
}
