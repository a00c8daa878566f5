// The name rule over either source of letters (names/letters.h): the steps
// that do not depend on where the letters' facts come from.
#pragma once

#include <string>
#include <string_view>

#include "names/name_rule.h"
#include "names/utf8.h"

namespace rule_steps {

inline bool IsSeparator(char32_t c) { return c == ' ' || c == '-' || c == '_' || c == '.'; }

template <class Letters>
eNameProblem Check(std::string_view name) {
    if (name.empty()) return eNameProblem::kEmpty;
    std::u32string text;
    if (!DecodeUtf8(name, text)) return eNameProblem::kNotText;
    if (text.size() > kNameMaxLetters) return eNameProblem::kTooLong;
    for (char32_t c : text)
        if (!Letters::Allowed(c)) return eNameProblem::kCharacter;
    if (!Letters::Nfc(name)) return eNameProblem::kNotJoined;
    if (text.front() == ' ' || text.back() == ' ') return eNameProblem::kSpaceAtEnd;
    if (name.find("  ") != std::string_view::npos) return eNameProblem::kTwoSpaces;
    if (!Letters::OneScript(name)) return eNameProblem::kScripts;
    return eNameProblem::kNone;
}

// A run of separators as one space, none at either end.
inline std::string Joined(std::string_view name) {
    std::string out;
    bool gap = false;
    for (char c : name) {
        if (c == ' ' || c == '-' || c == '_' || c == '.') {
            gap = true;
            continue;
        }
        if (gap && !out.empty()) out.push_back(' ');
        gap = false;
        out.push_back(c);
    }
    return out;
}

// "vv" reads as "w" in most type, and the confusables leave them apart.
inline std::string WithW(std::string look) {
    for (std::size_t at; (at = look.find("vv")) != std::string::npos;) look.replace(at, 2, "w");
    return look;
}

template <class Letters>
std::string Look(std::string_view name) {
    return WithW(Letters::Look(Joined(name)));
}

}  // namespace rule_steps
