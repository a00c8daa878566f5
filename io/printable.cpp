/*
 * Filters text down to printable ASCII.
 */
#include "io/printable.h"

std::string PrintableAscii(const std::string& text, std::size_t most, bool markOthers) {
    std::string out;
    for (char c : text) {
        // Counts what was kept, so bytes left out use up none of the limit.
        if (out.size() >= most) break;
        if (c >= 0x20 && c < 0x7f) {
            out.push_back(c);
        } else if (markOthers) {
            out.push_back('?');
        }
    }
    return out;
}
