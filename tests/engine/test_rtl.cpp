// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Text-to-integer conversion and rounding, as the dialogs use them; the
// seed a test gives the program from outside.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/rtl.h"

namespace {

// Tables of literals and edge values pin down which spellings count as a number. The seed tests
// work by comparison: draws() takes eight numbers from the generator that RandSeed and Randomize
// seed, and equal sequences stand for equal seeds. setSeedVariable() changes the environment of
// the whole process, so it has to run before Randomize, and both seed tests remove the variable at
// their end.
TEST(StrToInt, AcceptsAndRejects)
{
    const struct {
        const char* text;
        bool gueltig;
        int32_t wert;
    } faelle[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"   7", true, 7},
        {"+15", true, 15},
        {"-15", true, -15},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"$FFFFFFFF", true, -1},
        {"$7fffffff", true, 2147483647},
        {"0x1F", true, 31},
        {"0X1f", true, 31},
        {"x10", true, 16},
        {"X10", true, 16},
        {"  $a", true, 10},
        {"$000000001", true, 1},         // leading zeros are not significant
        {"$100000000", false, 0},        // nine significant digits
        {"$", false, 0},
        {"0x", false, 0},
        {"-$1", false, 0},
        {"+0x1", false, 0},
        {"$1G", false, 0},
        {"12 ", false, 0},
        {"12a", false, 0},
        {"1.5", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"-", false, 0},
        {"+", false, 0},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(::testing::Message() << '"' << f.text << '"');
        // No row expects 12345, so a call that reports success without writing a result is caught.
        int32_t wert = 12345;
        EXPECT_EQ(rtl::TryStrToInt(f.text, wert), f.gueltig);
        if (f.gueltig) {
            EXPECT_EQ(wert, f.wert);
            EXPECT_EQ(rtl::StrToInt(f.text), f.wert);
        } else {
            // The throwing form has to refuse exactly the rows for which TryStrToInt returns
            // false.
            EXPECT_THROW(rtl::StrToInt(f.text), rtl::EConvertError);
        }
    }
}

TEST(StrToInt, ErrorMessageQuotesTheWholeText)
{
    try {
        rtl::StrToInt("12a");
        // Reached only if StrToInt returns normally; an exception of another type passes the catch
        // below and fails the test too.
        FAIL() << "no EConvertError";
    } catch (const rtl::EConvertError& e) {
        EXPECT_STREQ(e.what(), "'12a' ist kein gültiger Integerwert");
    }
}

TEST(Round, HalvesGoToTheEvenNeighbour)
{
    // The ties 12.5 and 13.5 go down to 12 and up to 14, so neither truncation nor rounding halves
    // up would pass both.
    EXPECT_EQ(rtl::Round(12.5L), 12);
    EXPECT_EQ(rtl::Round(13.5L), 14);
    EXPECT_EQ(rtl::Round(-2.5L), -2);
    EXPECT_EQ(rtl::Round(2.4999L), 2);
    EXPECT_EQ(rtl::Round(-2.6L), -3);
}

std::vector<int32_t> draws()
{
    std::vector<int32_t> out;
    // With a range of a million, eight equal draws from different seeds are very unlikely.
    for (int i = 0; i < 8; ++i) out.push_back(rtl::Random(1000000));
    return out;
}

void setSeedVariable(const char* value)
{
#ifdef _WIN32
    // An empty value removes the variable here, so "" and nullptr have the same effect on Windows.
    _putenv_s("ZELMO_RANDOM_SEED", value ? value : "");
#else
    if (value)
        setenv("ZELMO_RANDOM_SEED", value, 1);
    else
        unsetenv("ZELMO_RANDOM_SEED");
#endif
}

// The desktop test knows the real program's exercises from the seed it
// hands it: Randomize must then seed exactly as RandSeed does.
TEST(Randomize, SeedsWithTheNumberInZelmoRandomSeed)
{
    struct Case {
        const char* text;
        uint64_t seed;
    };
    const Case cases[] = {{"37", 37}, {"0", 0}, {"007", 7}, {"18446744073709551615", UINT64_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        rtl::RandSeed(c.seed);
        // Taken before Randomize, which seeds the same generator again.
        const auto expected = draws();
        setSeedVariable(c.text);
        rtl::Randomize();
        EXPECT_EQ(draws(), expected);
    }
    setSeedVariable(nullptr);
}

TEST(Randomize, AnythingButANumberLeavesTheClock)
{
    // The seed is read more strictly than StrToInt reads its text: "+5", " 37" and "0x25" are
    // numbers there but not here. 18446744073709551616 is one more than UINT64_MAX.
    for (const char* text : {"", "-1", "+5", " 37", "37 ", "12a", "0x25", "18446744073709551616",
                             "99999999999999999999"}) {
        SCOPED_TRACE(text);
        uint64_t seed = 4711;
        EXPECT_FALSE(rtl::ParseSeed(text, seed));
        // A refused text must leave the caller's value untouched.
        EXPECT_EQ(seed, 4711u);
        // Seeded by the clock, two starts draw differently.
        setSeedVariable(text);
        rtl::Randomize();
        const auto first = draws();
        rtl::Randomize();
        // Only eight draws lie between the two calls, so the seed has to change within that short
        // time.
        EXPECT_NE(draws(), first);
    }
    setSeedVariable(nullptr);
}

} // namespace
