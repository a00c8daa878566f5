// Writes the name rule's table from ICU (names/letters_table.cpp reads it):
// every character a name may hold, its script, its look and its folded form.
// It fails unless the table gives what ICU gives: each character alone and
// every pair of them, and no character that NFC would join to another.
#include <unicode/uvernum.h>

#include <cstdio>
#include <string>
#include <vector>

#include "names/letters.h"
#include "names/utf8.h"

namespace {

// Escapes every byte, since a \x escape takes in all the hex digits that follow it: here the next
// character is a backslash or the closing quote, so the bytes C3 A9 come out as \xc3\xa9. The
// unsigned loop variable keeps C3 from widening to a negative int.
std::string Literal(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char b : bytes) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", b);
        out += hex;
    }
    return out + "\"";
}

// Gives the enumerator as source text for the generated rows; a value other than the three scripts
// becomes kCommon, which OneScript passes over.
const char* ScriptName(eNameScript s) {
    switch (s) {
        case eNameScript::kLatin: return "eNameScript::kLatin";
        case eNameScript::kGreek: return "eNameScript::kGreek";
        case eNameScript::kCyrillic: return "eNameScript::kCyrillic";
        default: return "eNameScript::kCommon";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_name_table OUT\n");
        return 2;
    }
    std::vector<char32_t> allowed;
    std::vector<std::string> text, look, fold;
    // Counts upwards so that the rows come out sorted, as the binary search in Row needs.
    for (char32_t c = 0; c < 0x800; ++c) {
        if (!sIcuLetters::Allowed(c)) continue;
        std::string one;
        AppendUtf8(one, c);
        allowed.push_back(c);
        text.push_back(one);
        look.push_back(sIcuLetters::Look(one));
        fold.push_back(sIcuLetters::Fold(one));
    }
    int faults = 0;
    // Takes ordered pairs, a character with itself included, because joining can depend on which
    // comes first.
    for (std::size_t i = 0; i < allowed.size(); ++i) {
        for (std::size_t j = 0; j < allowed.size(); ++j) {
            const std::string two = text[i] + text[j];
            const bool ok = sIcuLetters::Nfc(two) && sIcuLetters::Look(two) == look[i] + look[j] &&
                            sIcuLetters::Fold(two) == fold[i] + fold[j];
            // The count moves on each failing pair, but only the first ten are printed.
            if (!ok && faults++ < 10)
                std::fprintf(stderr, "make_name_table: U+%04X U+%04X do not stand apart\n",
                             static_cast<unsigned>(allowed[i]), static_cast<unsigned>(allowed[j]));
        }
    }
    // Stops before fopen, so a failed check leaves an existing output file as it was.
    if (faults > 0) return 1;
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Written by make_name_table from ICU " U_ICU_VERSION "; not edited by hand.\n");
    std::fprintf(out, "const sNameLetterRow kNameLetterRows[] = {\n");
    for (std::size_t i = 0; i < allowed.size(); ++i)
        std::fprintf(out, "    {0x%04X, %s, %s, %s},\n", static_cast<unsigned>(allowed[i]),
                     ScriptName(sIcuLetters::Script(allowed[i])), Literal(look[i]).c_str(), Literal(fold[i]).c_str());
    std::fprintf(out, "};\n");
    const bool written = std::fflush(out) == 0 && std::ferror(out) == 0;
    // Closes the file even after a failed write; a failing close also gives exit status 1.
    return std::fclose(out) == 0 && written ? 0 : 1;
}
