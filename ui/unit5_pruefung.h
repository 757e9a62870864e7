// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The exercise window's state and its answer check, free of any window so
// that they can be tested and fuzzed on their own.
#pragma once

#include <cstdint>
#include <string>

namespace Unit5 {

// Set while an exercise is shown and its answer has not been checked.
extern bool wartet_auf_ergebnis;
// Answers marked right, and answers checked, since the window was last
// shown. Wide enough that no session can make them wrap.
extern uint32_t anzahl_richtig;
extern uint32_t anzahl_aufgaben;

// Checks the typed numerator and denominator texts against the reduced
// solution: a negative denominator moves its sign to the numerator, a zero
// numerator counts over any denominator, an empty denominator field makes a
// typed whole number, and only the reduced fraction is right.
bool antwort_pruefen(const std::string& zaehler_text, const std::string& nenner_text,
                     int32_t ergebnis_zaehler, uint16_t ergebnis_nenner);

// The score's percentage: 100 / aufgaben, times richtig, each rounded to a
// 64-bit binary significand, then to the nearest integer with halves to
// even. Computed exactly in integers, so every processor gives the same
// figures. aufgaben must not be 0.
uint32_t prozent(uint32_t richtig, uint32_t aufgaben);

// "r von a gleich p%".
std::string statistik_text(uint32_t richtig, uint32_t aufgaben);

// What a screen reader says, the way pupils read fractions aloud: the
// numerator as a number, the denominator as its fraction word ("4 Neuntel",
// "1 Halb", "minus 3 Viertel", "5 Einundzwanzigstel"); over 1, the whole
// number alone. A slash would be read out as a punctuation mark.
std::string bruch_gesprochen(int64_t zaehler, uint32_t nenner);
// The fraction word of a denominator from 2 to 999999: "Halbe", "Drittel",
// "Zwanzigstel", "Hundertstel".
std::string nenner_wort(uint32_t nenner);
// The mixed-number solution: "minus 1 und 3 Viertel", "3", "0".
std::string gemischt_gesprochen(bool negativ, uint32_t ganz, uint32_t zaehler, uint32_t nenner);
// The score as said: "r von a gleich p Prozent".
std::string statistik_gesprochen(uint32_t richtig, uint32_t aufgaben);

// What a braille display shows: a fraction as the window draws it, in digits
// on one line as pupils write it ("5/2", "-3/4", "6/1"), so that a five-term
// exercise fits a 40-cell display; in words it needs twice that.
std::string bruch_kompakt(int64_t zaehler, uint32_t nenner);
// The mixed-number solution: "-1 3/4", "2 3/8", "-3/4", "3", "0".
std::string gemischt_kompakt(bool negativ, uint32_t ganz, uint32_t zaehler, uint32_t nenner);
// The score: "r von a = p%".
std::string statistik_kompakt(uint32_t richtig, uint32_t aufgaben);

} // namespace Unit5
