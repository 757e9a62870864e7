// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/rtl.h"

#include "platform/system.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace rtl {

namespace {

// Converts between text and integers, draws random numbers and serves the command line. StrToInt
// and TryStrToInt share one stateless parser and differ just in how they report failure. The
// random engine and the argument list are process-wide objects built on first use: Randomize or
// RandSeed sets where the sequence starts and Random maps its draws to a range, while
// SetCommandLine replaces what ParamCount and ParamStr read.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes out only on success, so TryStrToInt leaves the caller's value alone on failure. A sign
// belongs to the decimal form only: "-$10" fails because '$' is no decimal digit.
bool parse(const std::string& s, int32_t& out)
{
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n && s[i] == ' ') ++i;
    if (i == n) return false;

    bool hex = false;
    if (s[i] == '$' || s[i] == 'x' || s[i] == 'X') {
        hex = true;
        ++i;
    } else if (s[i] == '0' && i + 1 < n && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }

    if (hex) {
        if (i == n) return false;
        uint32_t value = 0;
        int significant = 0;
        for (; i < n; ++i) {
            const int d = hexDigit(s[i]);
            if (d < 0) return false;
            // Leading zeros do not count towards the eight digits: "$00000000FF" gives 255, while
            // "$100000000" has nine and is refused.
            if (significant > 0 || d != 0) ++significant;
            if (significant > 8) return false;
            value = (value << 4) | static_cast<uint32_t>(d);
        }
        // The bit pattern is kept, so "$FFFFFFFF" gives -1.
        out = static_cast<int32_t>(value);
        return true;
    }

    bool negative = false;
    if (s[i] == '+' || s[i] == '-') {
        negative = s[i] == '-';
        ++i;
    }
    if (i == n) return false;
    // The negative side reaches one further, so "-2147483648" passes and "2147483648" does not.
    // Checking after each digit also keeps the 64-bit value far from overflow, however long the
    // text.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t value = 0;
    for (; i < n; ++i) {
        const char c = s[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        if (value > limit) return false;
    }
    out = static_cast<int32_t>(negative ? -value : value);
    return true;
}

// xoshiro256**: small, fast and of good statistical quality; the program
// needs uniform draws, not cryptographic ones.
class Generator {
public:
    void seed(uint64_t value)
    {
        // splitmix64 spreads any seed, 0 included, over the whole state.
        for (auto& word : state_) {
            value += 0x9E3779B97F4A7C15ULL;
            uint64_t z = value;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            word = z ^ (z >> 31);
        }
    }

    uint64_t next()
    {
        const uint64_t result = rotl(state_[1] * 5, 7) * 9;
        // Taken before state_[1] changes below; the order of these updates is part of the
        // generator.
        const uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotl(state_[3], 45);
        return result;
    }

    // Uniform in 0..range-1 without bias (multiply-and-reject).
    uint32_t below(uint32_t range)
    {
        uint64_t m = (next() >> 32) * range;
        auto low = static_cast<uint32_t>(m);
        if (low < range) {
            // The threshold is 2^32 mod range, worked out in 32-bit unsigned arithmetic. For a
            // range of 6 it is 4, so a draw whose low half is 0 to 3 is repeated. The test above
            // skips this division for most draws of a small range.
            const uint32_t threshold = static_cast<uint32_t>(-range) % range;
            while (low < threshold) {
                m = (next() >> 32) * range;
                low = static_cast<uint32_t>(m);
            }
        }
        return static_cast<uint32_t>(m >> 32);
    }

private:
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t state_[4]{};
};

Generator& generator()
{
    static Generator engine = [] {
        Generator g;
        // A fixed start: until Randomize or RandSeed is called, each run draws the same sequence.
        g.seed(5489u);
        return g;
    }();
    return engine;
}

struct CommandLine {
    bool set = false;
    std::vector<std::string> args;
};

CommandLine& commandLine()
{
    static CommandLine line;
    // The flag marks the list as filled, so an empty list is not fetched again.
    if (!line.set) {
        line.args = sys::processArguments();
        line.set = true;
    }
    return line;
}

} // namespace

int32_t StrToInt(const std::string& text)
{
    int32_t value = 0;
    if (!parse(text, value)) throw EConvertError("'" + text + "' ist kein gültiger Integerwert");
    return value;
}

bool TryStrToInt(const std::string& text, int32_t& value)
{
    return parse(text, value);
}

std::string IntToStr(int64_t value)
{
    return std::to_string(value);
}

int64_t Round(long double value)
{
    // nearbyint honours the default rounding mode, round-half-even.
    return static_cast<int64_t>(std::nearbyintl(value));
}

int32_t Random(int32_t range)
{
    if (range <= 0) return 0;
    return static_cast<int32_t>(generator().below(static_cast<uint32_t>(range)));
}

bool ParseSeed(const std::string& text, uint64_t& seed)
{
    if (text.empty() || text.size() > 20) return false;
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        const auto digit = static_cast<uint64_t>(c - '0');
        // Tested before multiplying, as the product could wrap. With 1844674407370955161 read so
        // far, a last digit of 5 still fits and a 6 is refused.
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    seed = value;
    return true;
}

void Randomize()
{
    // Tests that drive the real program know its exercises in advance.
    uint64_t seed = 0;
    const char* fixed = std::getenv("ZELMO_RANDOM_SEED");
    // Text that is no valid seed falls through to the clock.
    if (fixed && ParseSeed(fixed, seed)) {
        generator().seed(seed);
        return;
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    generator().seed(static_cast<uint64_t>(now));
}

void RandSeed(uint64_t seed)
{
    generator().seed(seed);
}

int ParamCount()
{
    const auto& args = commandLine().args;
    // The program's own name is not counted, and an empty list gives 0 rather than -1.
    return args.empty() ? 0 : static_cast<int>(args.size()) - 1;
}

std::string ParamStr(int index)
{
    const auto& args = commandLine().args;
    if (index < 0 || index >= static_cast<int>(args.size())) return {};
    return args[static_cast<std::size_t>(index)];
}

void SetCommandLine(int argc, const char* const* argv)
{
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    SetCommandLine(std::move(args));
}

void SetCommandLine(std::vector<std::string> args)
{
    auto& line = commandLine();
    line.args = std::move(args);
    line.set = true;
}

} // namespace rtl
