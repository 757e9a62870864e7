// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Cost of one exercise, drawn and solved, per drill kind, term count and
// denominator limit.
#include <benchmark/benchmark.h>

#include "engine/unit4.h"

namespace {

void aufgabe_erzeugen_messen(benchmark::State& state, bool strich, bool punkt, int terme, int max_nenner)
{
    Unit4::primzahlen_berechnen();
    rtl::RandSeed(1);
    for (auto _ : state) {
        Unit4::aufgabe_erzeugen(max_nenner, static_cast<uint8_t>(terme), strich, punkt);
        benchmark::DoNotOptimize(Unit4::aufgabe.ergebnis_zaehler);
        benchmark::DoNotOptimize(Unit4::aufgabe.ergebnis_nenner);
    }
}

} // namespace

// With multiplication and five terms the options dialog raises a limit of 10
// to 40, so that is what the exercise window passes on.
#define ZELMO_AUFGABE(name, strich, punkt, terme, max_nenner)                                                          \
    BENCHMARK_CAPTURE(aufgabe_erzeugen_messen, name, strich, punkt, terme, max_nenner)                                 \
        ->Repetitions(5)                                                                                               \
        ->ReportAggregatesOnly(true)

ZELMO_AUFGABE(addition/terme:2/max_nenner:10, true, false, 2, 10);
ZELMO_AUFGABE(addition/terme:2/max_nenner:50, true, false, 2, 50);
ZELMO_AUFGABE(addition/terme:5/max_nenner:10, true, false, 5, 10);
ZELMO_AUFGABE(addition/terme:5/max_nenner:50, true, false, 5, 50);
ZELMO_AUFGABE(multiplication/terme:2/max_nenner:10, false, true, 2, 10);
ZELMO_AUFGABE(multiplication/terme:2/max_nenner:50, false, true, 2, 50);
ZELMO_AUFGABE(multiplication/terme:3/max_nenner:10, false, true, 3, 10);
ZELMO_AUFGABE(multiplication/terme:3/max_nenner:50, false, true, 3, 50);
ZELMO_AUFGABE(mixed/terme:2/max_nenner:10, true, true, 2, 10);
ZELMO_AUFGABE(mixed/terme:2/max_nenner:50, true, true, 2, 50);
ZELMO_AUFGABE(mixed/terme:5/max_nenner:40_raised_from_10, true, true, 5, 40);
ZELMO_AUFGABE(mixed/terme:5/max_nenner:50, true, true, 5, 50);

BENCHMARK_MAIN();
