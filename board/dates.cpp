/*
 * Formats Unix seconds as UTC text; gmtime_r fills a local tm, so threads share no buffer.
 */
#include "board/dates.h"

#include <ctime>

std::string UtcDate(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}
