// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Text-to-integer conversion and rounding, as the dialogs use them.
#include <gtest/gtest.h>

#include "platform/rtl.h"

namespace {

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
        int32_t wert = 12345;
        EXPECT_EQ(rtl::TryStrToInt(f.text, wert), f.gueltig);
        if (f.gueltig) {
            EXPECT_EQ(wert, f.wert);
            EXPECT_EQ(rtl::StrToInt(f.text), f.wert);
        } else {
            EXPECT_THROW(rtl::StrToInt(f.text), rtl::EConvertError);
        }
    }
}

TEST(StrToInt, ErrorMessageQuotesTheWholeText)
{
    try {
        rtl::StrToInt("12a");
        FAIL() << "no EConvertError";
    } catch (const rtl::EConvertError& e) {
        EXPECT_STREQ(e.what(), "'12a' ist kein gültiger Integerwert");
    }
}

TEST(Round, HalvesGoToTheEvenNeighbour)
{
    EXPECT_EQ(rtl::Round(12.5L), 12);
    EXPECT_EQ(rtl::Round(13.5L), 14);
    EXPECT_EQ(rtl::Round(-2.5L), -2);
    EXPECT_EQ(rtl::Round(2.4999L), 2);
    EXPECT_EQ(rtl::Round(-2.6L), -3);
}

} // namespace
