/*
 * Turns a daily start's parts to and from text: a UTC day into unix seconds and back, and the
 * random generator's state into fixed-length hex and back. Days pass through ReadDay, which
 * accepts real calendar dates only, before DaysFromCivil counts them. Hex is read into a local
 * state that reaches the caller only once every check has passed. Nothing is kept between calls.
 */
#include "saves/daily_start.h"

#include <ctime>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Does not check the length: the caller must know that at + digits lies within text. With up to 8
// digits nothing is shifted out of value; on failure value holds the digits read so far.
bool ReadHex(const std::string& text, std::size_t at, int digits, std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < digits; ++i) {
        const int d = HexDigit(text[at + static_cast<std::size_t>(i)]);
        if (d < 0) return false;
        value = value << 4 | static_cast<std::uint32_t>(d);
    }
    return true;
}

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
std::int64_t DaysFromCivil(int y, int m, int d) {
    // The year is taken to begin in March, so that a leap day comes last in it. For 2000-03-01,
    // era is 5 and yoe, doy and doe are 0, giving 5 * 146097 - 719468 = 11017 days.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

bool ReadDay(const std::string& day, int& y, int& m, int& d) {
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') return false;
    // Checked before std::stoi, which would throw on letters and take a sign or leading spaces.
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (day[i] < '0' || day[i] > '9') return false;
    y = std::stoi(day.substr(0, 4));
    m = std::stoi(day.substr(5, 2));
    d = std::stoi(day.substr(8, 2));
    if (y < 2000 || m < 1 || m > 12 || d < 1) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

}  // namespace

bool ValidDailyDay(const std::string& day) {
    int y, m, d;
    return ReadDay(day, y, m, d);
}

bool DailyDayStart(const std::string& day, std::int64_t& unixSeconds) {
    int y, m, d;
    if (!ReadDay(day, y, m, d)) return false;
    unixSeconds = DaysFromCivil(y, m, d) * 86400;
    return true;
}

std::string DailyDayOf(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

std::string DailyStartText(const sRandomState& state) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(kDailyStartTextLength);
    auto put = [&](std::uint32_t value, int digits) {
        // Highest digit first, the order in which ReadHex shifts them back in.
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) text.push_back(kDigits[(value >> shift) & 15]);
    };
    for (std::uint32_t word : state.words) put(word, 8);
    put(state.front, 2);
    put(state.rear, 2);
    return text;
}

bool ParseDailyStart(const std::string& text, sRandomState& state) {
    if (text.size() != kDailyStartTextLength) return false;
    sRandomState read = {};
    std::size_t at = 0;
    for (std::uint32_t& word : read.words) {
        if (!ReadHex(text, at, 8, word)) return false;
        at += 8;
    }
    std::uint32_t front = 0, rear = 0;
    if (!ReadHex(text, at, 2, front) || !ReadHex(text, at + 2, 2, rear)) return false;
    // Two hex digits reach 255, far past the last word's index.
    if (front >= sRandomState::kWords || rear >= sRandomState::kWords) return false;
    // The generator keeps the two indices three apart.
    if ((rear + 3) % sRandomState::kWords != front) return false;
    read.front = static_cast<std::uint8_t>(front);
    read.rear = static_cast<std::uint8_t>(rear);
    read.seeded = true;
    state = read;
    return true;
}

bool SameRandomState(const sRandomState& a, const sRandomState& b) {
    for (int i = 0; i < sRandomState::kWords; ++i)
        if (a.words[i] != b.words[i]) return false;
    return a.front == b.front && a.rear == b.rear;
}
