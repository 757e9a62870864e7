// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A second, plainly written reading of the integer text conversion, for the
// fuzzers to hold rtl::StrToInt and everything built on it against. It cuts
// the text into blanks, prefix and digits first and judges the digits after,
// so it shares no structure with the conversion itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace fuzz {

// The value of one digit in the given base, or -1.
inline int ziffernwert(char c, int basis)
{
    static const std::string klein = "0123456789abcdef";
    static const std::string gross = "0123456789ABCDEF";
    std::size_t pos = klein.find(c);
    if (pos == std::string::npos) pos = gross.find(c);
    if (pos == std::string::npos || static_cast<int>(pos) >= basis) return -1;
    return static_cast<int>(pos);
}

// The value of the text, or nothing where the conversion must fail.
inline std::optional<int32_t> strtoint_modell(const std::string& text)
{
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return std::nullopt;
    const std::string rest = text.substr(start);

    int basis = 10;
    bool negativ = false;
    std::string ziffern;
    if (rest.starts_with("0x") || rest.starts_with("0X")) {
        basis = 16;
        ziffern = rest.substr(2);
    } else if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X') {
        basis = 16;
        ziffern = rest.substr(1);
    } else if (rest[0] == '+' || rest[0] == '-') {
        negativ = rest[0] == '-';
        ziffern = rest.substr(1);
    } else {
        ziffern = rest;
    }

    if (ziffern.empty()) return std::nullopt;
    for (char c : ziffern) {
        if (ziffernwert(c, basis) < 0) return std::nullopt;
    }

    // Leading zeros carry no value; what is left must fit.
    const std::size_t erste = ziffern.find_first_not_of('0');
    const std::string signifikant = erste == std::string::npos ? std::string() : ziffern.substr(erste);
    if (signifikant.size() > (basis == 16 ? 8u : 10u)) return std::nullopt;

    __int128 wert = 0;
    for (char c : signifikant) wert = wert * basis + ziffernwert(c, basis);

    if (basis == 16) {
        // Eight hex digits are a 32-bit pattern in two's complement.
        if (wert >= (__int128(1) << 31)) wert -= __int128(1) << 32;
        return static_cast<int32_t>(wert);
    }
    if (negativ) wert = -wert;
    if (wert < INT32_MIN || wert > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(wert);
}

// The text with everything outside printable ASCII as \xNN, for reports.
inline std::string sichtbar(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string aus;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            aus += c;
        } else {
            aus += "\\x";
            aus += hex[b >> 4];
            aus += hex[b & 15];
        }
    }
    return aus;
}

} // namespace fuzz
