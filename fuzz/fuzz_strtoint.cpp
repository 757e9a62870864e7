// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// rtl::StrToInt and rtl::TryStrToInt against a second, plainly written
// reading of the conversion rules: every text must give the same value, or
// the same error with the same message.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "fuzz/strtoint_modell.h"
#include "platform/rtl.h"

namespace {

[[noreturn]] void fehler(const std::string& text, const char* was)
{
    std::fprintf(stderr, "fuzz_strtoint: %s for \"%s\"\n", was, fuzz::sichtbar(text).c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<int32_t> erwartet = fuzz::strtoint_modell(text);

    int32_t wert = 0;
    const bool gelesen = rtl::TryStrToInt(text, wert);
    if (gelesen != erwartet.has_value()) fehler(text, gelesen ? "TryStrToInt accepts" : "TryStrToInt rejects");
    if (gelesen && wert != *erwartet) fehler(text, "TryStrToInt gives another value");

    try {
        const int32_t umgewandelt = rtl::StrToInt(text);
        if (!erwartet) fehler(text, "StrToInt accepts");
        if (umgewandelt != *erwartet) fehler(text, "StrToInt gives another value");
    } catch (const rtl::EConvertError& e) {
        if (erwartet) fehler(text, "StrToInt throws");
        // what() is a C string: a NUL typed into the text ends the message
        // there, as it would on the screen.
        const std::string meldung = "'" + text + "' ist kein gültiger Integerwert";
        if (std::string(e.what()) != meldung.c_str()) fehler(text, "StrToInt's message differs");
    } catch (const std::exception&) {
        fehler(text, "StrToInt throws something else than EConvertError");
    }
    return 0;
}
