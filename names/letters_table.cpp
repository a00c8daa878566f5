// The letters' facts from the table written at build time from ICU
// (names/make_table.cpp): for the page, which cannot link ICU.
#include <algorithm>
#include <iterator>

#include "names/letters.h"
#include "names/utf8.h"

#include "name_table.inc"

namespace {

const sNameLetterRow* Row(char32_t c) {
    const sNameLetterRow* end = std::end(kNameLetterRows);
    const sNameLetterRow* at = std::lower_bound(std::begin(kNameLetterRows), end, c,
                                                [](const sNameLetterRow& r, char32_t v) { return r.c < v; });
    return at != end && at->c == c ? at : nullptr;
}

// Each allowed character's entry, one after another: ICU's skeleton and case
// folding work character by character on such text (the table's maker checks
// every pair).
template <const char* sNameLetterRow::*Field>
std::string Concatenated(std::string_view utf8) {
    std::u32string text;
    std::string out;
    if (!DecodeUtf8(utf8, text)) return out;
    for (char32_t c : text) {
        const sNameLetterRow* row = Row(c);
        if (row != nullptr) out += row->*Field;
    }
    return out;
}

}  // namespace

bool sTableLetters::Allowed(char32_t c) { return Row(c) != nullptr; }

eNameScript sTableLetters::Script(char32_t c) {
    const sNameLetterRow* row = Row(c);
    return row != nullptr ? row->script : eNameScript::kCommon;
}

// The table holds only characters that NFC leaves alone beside any other.
bool sTableLetters::Nfc(std::string_view) { return true; }

bool sTableLetters::OneScript(std::string_view utf8) {
    std::u32string text;
    if (!DecodeUtf8(utf8, text)) return false;
    eNameScript seen = eNameScript::kCommon;
    for (char32_t c : text) {
        const eNameScript s = Script(c);
        if (s == eNameScript::kCommon) continue;
        if (seen != eNameScript::kCommon && s != seen) return false;
        seen = s;
    }
    return true;
}

std::string sTableLetters::Look(std::string_view utf8) { return Concatenated<&sNameLetterRow::look>(utf8); }

std::string sTableLetters::Fold(std::string_view utf8) { return Concatenated<&sNameLetterRow::fold>(utf8); }
