// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Run-time helpers the program relies on: integer/text conversion, rounding,
// the random generator, the command line and 1-based fixed arrays.
// Qt-free, so the engine and its tests link against it alone.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace rtl {

// Raised by StrToInt for text that is not a valid integer.
class EConvertError : public std::exception {
public:
    explicit EConvertError(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// Leading blanks skipped; then either [+|-]decimal digits within int32, or one
// of "$", "x", "X", "0x", "0X" followed by at most 8 significant hex digits
// (32-bit two's complement). Nothing may follow. Anything else throws
// EConvertError("'<text>' ist kein gültiger Integerwert").
int32_t StrToInt(const std::string& text);

// Non-throwing form: false where StrToInt would throw.
bool TryStrToInt(const std::string& text, int32_t& value);

std::string IntToStr(int64_t value);

// Nearest integer, an exact half to the even neighbour.
int64_t Round(long double value);

// Uniform integer from 0 to range-1 (0 when range is 0 or below).
int32_t Random(int32_t range);
// Seeds the generator once from the clock, or with the number in the
// environment variable ZELMO_RANDOM_SEED where that holds one (for tests).
void Randomize();
// A seed as ZELMO_RANDOM_SEED gives it: decimal digits only, 0 to 2^64-1.
bool ParseSeed(const std::string& text, uint64_t& seed);
// Deterministic seeding, for tests and benchmarks.
void RandSeed(uint64_t seed);

// Command line: ParamStr(0) is the program, 1..ParamCount() the parameters.
// Read from the process itself unless SetCommandLine was called.
int ParamCount();
std::string ParamStr(int index);
void SetCommandLine(int argc, const char* const* argv);
void SetCommandLine(std::vector<std::string> args);

// Fixed-size array indexed from Lo to Hi inclusive, as the engine's tables are.
template <typename T, int Lo, int Hi>
struct Array {
    static_assert(Hi >= Lo, "empty index range");
    static constexpr int low = Lo;
    static constexpr int high = Hi;
    static constexpr std::size_t size = static_cast<std::size_t>(Hi - Lo + 1);

    T items[size]{};

    T& operator[](int i)
    {
        assert(i >= Lo && i <= Hi);
        return items[i - Lo];
    }
    const T& operator[](int i) const
    {
        assert(i >= Lo && i <= Hi);
        return items[i - Lo];
    }
    T* begin() { return items; }
    T* end() { return items + size; }
    const T* begin() const { return items; }
    const T* end() const { return items + size; }
};

} // namespace rtl
