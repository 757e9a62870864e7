// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The fraction exercise engine: number tables, the current exercise, the
// random generator of exercises and the exact solver. Plain module state,
// fixed-size tables indexed from 1, no allocation, no error reporting: the
// dialogs keep every argument in range.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl.h"

namespace Unit4 {

// Operation codes. Below 3 counts as additive (0 included), 3 and above as
// multiplicative.
inline constexpr uint8_t op_keine = 0;
inline constexpr uint8_t op_addition = 1;
inline constexpr uint8_t op_subtraktion = 2;
inline constexpr uint8_t op_multiplikation = 3;
inline constexpr uint8_t op_division = 4;

inline constexpr int anzahl_primzahlen = 168;

struct kette {
    uint8_t anfang;
    uint8_t ende;
};

struct primfaktor {
    uint16_t faktor;
    bool benutzt;
};

struct gemischte_zahl {
    bool gemischt_negativ;
    uint32_t gemischt_ganz;
    uint32_t gemischt_zaehler;
    uint16_t gemischt_nenner;
};

struct aufgabe_t {
    // Working copy: built by the generator, consumed by the solver.
    rtl::Array<int32_t, 1, 5> term_zaehler;
    rtl::Array<uint16_t, 1, 5> term_nenner;
    rtl::Array<uint8_t, 1, 5> term_operation;

    // Shown copy: the exercise as the pupil sees it.
    rtl::Array<uint32_t, 1, 5> anzeige_zaehler;
    rtl::Array<uint16_t, 1, 5> anzeige_nenner;
    rtl::Array<uint8_t, 1, 4> anzeige_operation;

    // Fully reduced solution; the numerator carries the sign.
    int32_t ergebnis_zaehler;
    uint16_t ergebnis_nenner;

    // Mixed-number form, written only by gemischt_darstellen.
    bool gemischt_negativ;
    uint32_t gemischt_ganz;
    uint32_t gemischt_zaehler;
    uint16_t gemischt_nenner;

    // Generator bookkeeping.
    uint16_t hauptnenner;
    uint8_t ketten_anzahl;
    rtl::Array<kette, 1, 3> ketten;
    uint8_t laengste_kette;
    rtl::Array<primfaktor, 1, 9> primfaktoren;
};

// Module state.
extern aufgabe_t aufgabe;
extern rtl::Array<uint16_t, 1, anzahl_primzahlen> primzahlen;
extern rtl::Array<std::string, 0, 4> rechenzeichen;

// Mode values, written by the main menu's drill buttons.
extern bool strichrechnung;
extern bool punktrechnung;
extern uint8_t max_terme;
extern std::string optionen_titel;
extern std::string uebung_titel;

// Tables.
void primzahlen_berechnen();
void rechenzeichen_setzen();
bool ist_primzahl(uint16_t zahl);
uint8_t primfaktoren_zaehlen(uint16_t zahl);
uint16_t potenz(uint8_t basis, uint8_t exponent);

// Generator.
void aufgabe_erzeugen(int32_t max_nenner, uint8_t terme, bool strichrechnung, bool punktrechnung);
void aufgabe_loeschen();
void operationen_waehlen(bool strichrechnung, bool punktrechnung, uint8_t terme);
uint16_t hauptnenner_waehlen(int32_t max_nenner);
void strichnenner_waehlen(uint16_t hauptnenner, uint8_t terme);
void kettennenner_waehlen();
void zaehler_waehlen(uint8_t terme, int32_t max_nenner);
void kehrwerte_bilden(uint8_t terme);
void anzeige_sichern(uint8_t terme);

// Solver.
void ergebnis_berechnen(uint8_t terme, uint16_t hauptnenner, bool punktrechnung);
uint8_t ketten_zusammenfassen(uint8_t terme);
// Moves terms erster..terme left by abstand, each with the operation in front
// of it, and shifts every run that starts at or after erster by the same.
void terme_verschieben(uint8_t erster, uint8_t terme, uint8_t abstand);
void erweitern(uint8_t terme, uint16_t hauptnenner);
void summieren(uint8_t terme);
void kuerzen(uint16_t grenze);
void gemischt_darstellen(int32_t zaehler, uint16_t nenner);

} // namespace Unit4
