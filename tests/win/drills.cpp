// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// For the desktop test: the exercises the program draws when its generator
// is seeded with ZELMO_RANDOM_SEED, in the order the exercise window asks
// for them, one line each, tab-separated:
//     the exercise as shown ("3/4 - 5/6")  the reduced numerator  its denominator
// The numerator carries the sign. Nothing else in the program draws, so the
// generator's state before the first exercise is the seed's alone.
//
// Usage: zelmo_drills SEED add|mul|mixed TERMS MAX_DENOMINATOR COUNT
#include <cstdio>
#include <string>

#include "engine/unit4.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: zelmo_drills SEED add|mul|mixed TERMS MAX_DENOMINATOR COUNT\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace Unit4;
    if (argc != 6) return usage();
    uint64_t seed = 0;
    int32_t terme = 0, max_nenner = 0, anzahl = 0;
    const std::string art = argv[2];
    if (!rtl::ParseSeed(argv[1], seed) || !rtl::TryStrToInt(argv[3], terme) ||
        !rtl::TryStrToInt(argv[4], max_nenner) || !rtl::TryStrToInt(argv[5], anzahl))
        return usage();
    // As the main menu's drill buttons set them.
    const bool strich = art == "add" || art == "mixed";
    const bool punkt = art == "mul" || art == "mixed";
    if (!strich && !punkt) return usage();
    if (terme < 2 || terme > (punkt && !strich ? 3 : 5) || (punkt && max_nenner < (1 << terme)) || anzahl < 1)
        return usage();

    primzahlen_berechnen();
    rechenzeichen_setzen();
    rtl::RandSeed(seed);
    for (int i = 0; i < anzahl; ++i) {
        aufgabe_erzeugen(max_nenner, static_cast<uint8_t>(terme), strich, punkt);
        std::string gezeigt;
        for (int k = 1; k <= terme; ++k) {
            if (k > 1) gezeigt += " " + rechenzeichen[aufgabe.anzeige_operation[k - 1]] + " ";
            gezeigt += rtl::IntToStr(aufgabe.anzeige_zaehler[k]) + "/" + rtl::IntToStr(aufgabe.anzeige_nenner[k]);
        }
        std::printf("%s\t%d\t%u\n", gezeigt.c_str(), static_cast<int>(aufgabe.ergebnis_zaehler),
                    static_cast<unsigned>(aufgabe.ergebnis_nenner));
    }
    return 0;
}
