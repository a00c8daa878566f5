/*
 * Answers questions about a name by running the shared steps of rule_steps over one source of
 * letter facts. tLetters is chosen at compile time, so the check, the look and the key in one
 * build draw on the same facts. NameLook and NameKey do not check the name themselves, so
 * CheckName comes first where validity matters. NameHeaderValue needs no letter facts, as it works
 * on bytes alone.
 */
#include "names/name_rule.h"

#include "names/letters.h"
#include "names/rule_steps.h"

// The letters' facts: ICU where it is linked, its tables in the page.
#ifdef GLOWCHAIN_NAMES_FROM_TABLE
using tLetters = sTableLetters;
#else
using tLetters = sIcuLetters;
#endif

const char kNameRuleLetters[] = "1 to 24 letters of one script (accents too), digits, space - _ .";
const char kNameRuleSpaces[] = "no space at either end, no two spaces in a row";
const char kNameRuleWords[] =
    "a name is 1 to 24 letters of one script (accents too), digits, spaces, '-', '_' or '.', "
    "with no space at either end and no two in a row";

const char* NameProblemWords(eNameProblem problem) {
    switch (problem) {
        case eNameProblem::kNone: return "";
        case eNameProblem::kEmpty: return "a name has at least one letter";
        case eNameProblem::kTooLong: return "a name has at most 24 characters";
        case eNameProblem::kNotText: return "a name is text (UTF-8)";
        case eNameProblem::kCharacter: return "only letters, digits, space, - _ and .";
        case eNameProblem::kNotJoined: return "accents joined to their letters (NFC)";
        case eNameProblem::kSpaceAtEnd: return "no space at the start or the end";
        case eNameProblem::kTwoSpaces: return "no two spaces in a row";
        case eNameProblem::kScripts: return "letters of one script: Latin, Greek or Cyrillic";
    }
    // Reached only by a value outside the enumerators; with no default in the switch, a compiler
    // can warn when a new problem has no words.
    return "";
}

eNameProblem CheckName(std::string_view name) { return rule_steps::Check<tLetters>(name); }

std::string NameLook(std::string_view name) { return rule_steps::Look<tLetters>(name); }

// Unlike NameLook, this runs neither Joined nor WithW, so "a-b" and "a b" share a look but keep
// separate keys.
std::string NameKey(std::string_view name) { return tLetters::Fold(name); }

bool NameCharacter(char32_t c) { return tLetters::Allowed(c); }

std::string NameHeaderValue(std::string_view name) {
    static const char digits[] = "0123456789ABCDEF";
    bool ascii = true;
    for (unsigned char c : name) ascii = ascii && c < 0x80;
    if (ascii) return std::string(name);
    std::string out;
    for (unsigned char c : name) {
        // One byte beyond ASCII switches the whole name to escaping, spaces included: "José 1"
        // becomes "Jos%C3%A9%201".
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}
