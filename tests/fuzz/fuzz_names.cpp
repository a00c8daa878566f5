// Feeds arbitrary bytes to the name rule, as the board (ICU) and the page
// (the tables written from ICU) read them: both give the same answer, and
// what they take is a name in form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "names/letters.h"
#include "names/name_rule.h"
#include "names/rule_steps.h"
#include "names/utf8.h"

static void Require(bool ok) {
    if (!ok) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const eNameProblem problem = rule_steps::Check<sIcuLetters>(name);
    Require(problem == rule_steps::Check<sTableLetters>(name));
    Require(problem == CheckName(name));
    if (problem != eNameProblem::kNone) return 0;

    std::u32string text;
    Require(DecodeUtf8(name, text) && !text.empty() && text.size() <= kNameMaxLetters && name.size() <= kNameMaxBytes);
    for (char32_t c : text) Require(NameCharacter(c) && c != '\0' && c != '<' && c != '&' && c != '"' && c != '%');
    Require(text.front() != ' ' && text.back() != ' ' && name.find("  ") == std::string::npos);

    const std::string look = NameLook(name), key = NameKey(name);
    Require(look == rule_steps::Look<sTableLetters>(name) && key == sTableLetters::Fold(name));
    Require(DecodeUtf8(look, text) && DecodeUtf8(key, text));
    // One look for the name in any case, and for the name with its separators
    // at the ends or in runs.
    Require(NameLook(key) == NameLook(NameKey(key)));
    Require(NameLook("." + name + "_") == look && NameLook(rule_steps::Joined(name)) == look);
    return 0;
}
