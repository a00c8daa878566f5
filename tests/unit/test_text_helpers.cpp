// The helpers for text from outside: files, requests, the environment.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "io/hex.h"
#include "io/printable.h"
#include "io/whole_number.h"

namespace {

// Both limits are inclusive: "100" passes with a most of 100 and "101" does not. The value column
// counts only where ok is true. The row of nineteen nines lies above LLONG_MAX, so it must be
// refused, not wrapped into the range.
TEST(WholeNumber, TakesPlainDigitsWithinTheRangeOnly) {
    const struct {
        const char* text;
        long long least, most;
        bool ok;
        long long value;
    } cases[] = {
        {"0", 0, 100, true, 0},
        {"100", 0, 100, true, 100},
        {"101", 0, 100, false, 0},
        {"7", 8, 100, false, 0},
        {"-1", 0, 100, false, 0},
        {"-0", -5, 5, true, 0},
        {"-5", -5, 5, true, -5},
        {"-6", -5, 5, false, 0},
        {"2147483647", INT_MIN, INT_MAX, true, INT_MAX},
        {"-2147483648", INT_MIN, INT_MAX, true, INT_MIN},
        {"2147483648", INT_MIN, INT_MAX, false, 0},
        {"-2147483649", INT_MIN, INT_MAX, false, 0},
        {"999999999999999999", 0, LLONG_MAX, true, 999999999999999999LL},
        {"9999999999999999999", 0, LLONG_MAX, false, 0},
        {"99999999999999999999", 0, 999999999, false, 0},
        {"0042", 0, 100, true, 42},
        {"", 0, 100, false, 0},
        {"-", -5, 5, false, 0},
        {"--1", -5, 5, false, 0},
        {"+1", 0, 100, false, 0},
        {" 1", 0, 100, false, 0},
        {"1 ", 0, 100, false, 0},
        {"1e3", 0, 5000, false, 0},
        {"0x10", 0, 100, false, 0},
        {"1-", -5, 5, false, 0},
    };
    for (const auto& c : cases) {
        // No row expects -77, so finding it afterwards shows that a refused text left the output
        // untouched.
        long long value = -77;
        EXPECT_EQ(ParseWholeNumber(c.text, c.least, c.most, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : -77) << c.text;
    }
    long long value = -77;
    // The explicit length keeps the zero byte in the string. A parser that stopped there would see
    // a plain "1" and accept it.
    EXPECT_FALSE(ParseWholeNumber(std::string("1\0", 2), 0, 100, value));
    EXPECT_EQ(value, -77);
}

TEST(Hex, TwoLowercaseDigitsAByteInOrder) {
    const unsigned char bytes[] = {0x00, 0x0f, 0xa5, 0xff, 0x10};
    // 0x00 and 0x0f need their leading zero: five bytes give ten digits.
    EXPECT_EQ(Hex(bytes, sizeof bytes), "000fa5ff10");
    EXPECT_EQ(Hex(bytes, 0), "");
}

TEST(PrintableAscii, KeepsSpaceToTildeWithinTheLength) {
    const struct {
        std::string text;
        std::size_t most;
        bool mark;
        const char* shown;
    } cases[] = {
        {"plain text ~", 100, false, "plain text ~"},
        {"a\x1b[2Jb\nc\x7f\x80\xff", 100, false, "a[2Jbc"},
        {"a\x1b[2Jb\nc\x7f\x80\xff", 100, true, "a?[2Jb?c???"},
        {std::string("a\0b", 3), 100, true, "a?b"},
        {"abcdef", 4, false, "abcd"},
        {"\t\tabcdef", 4, false, "abcd"},
        {"\t\tabcdef", 4, true, "??ab"},
        {"", 4, true, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PrintableAscii(c.text, c.most, c.mark), c.shown) << c.text;
}

}  // namespace
