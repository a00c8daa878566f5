#include "io/whole_number.h"

namespace {

// More digits than this could overflow; no number the game reads is that long.
constexpr std::size_t kMostDigits = 18;

}  // namespace

bool ParseWholeNumber(const std::string& text, long long least, long long most, long long& value) {
    const bool negative = !text.empty() && text[0] == '-';
    if (negative && least >= 0) return false;
    const std::size_t first = negative ? 1 : 0;
    if (text.size() == first || text.size() - first > kMostDigits) return false;
    long long v = 0;
    for (std::size_t i = first; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (negative) v = -v;
    if (v < least || v > most) return false;
    value = v;
    return true;
}
