/*
 * Turns decimal text into bounded numbers and splits a listen address into host and port, writing
 * the results out only once the whole text has passed.
 */
#include "board/request.h"

#include "io/whole_number.h"

bool ParseCount(const std::string& text, long max, long& value) {
    long long v = 0;
    if (!ParseWholeNumber(text, 0, max, v)) return false;
    value = static_cast<long>(v);
    return true;
}

bool ParseListen(const std::string& text, std::string& host, int& port) {
    // The last colon, so "[::1]:80" splits into "[::1]" and "80".
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string h = text.substr(0, colon);
    if (h.front() == '[') {
        if (h.size() < 3 || h.back() != ']') return false;
        h = h.substr(1, h.size() - 2);
    }
    long p = 0;
    if (!ParseCount(text.substr(colon + 1), 65535, p) || p < 1) return false;
    host = h;
    port = static_cast<int>(p);
    return true;
}
