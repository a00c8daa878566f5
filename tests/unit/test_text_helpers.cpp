// The helpers for text from outside: files, requests, the environment.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "io/whole_number.h"

namespace {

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
        long long value = -77;
        EXPECT_EQ(ParseWholeNumber(c.text, c.least, c.most, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : -77) << c.text;
    }
    long long value = -77;
    EXPECT_FALSE(ParseWholeNumber(std::string("1\0", 2), 0, 100, value));
    EXPECT_EQ(value, -77);
}

}  // namespace
