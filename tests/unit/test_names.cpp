// The name rule: what a name may hold, which names are one, and the page's
// tables against ICU itself.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "names/letters.h"
#include "names/name_rule.h"
#include "names/rule_steps.h"
#include "names/utf8.h"

namespace {

// One name on a board: the same holder, or a look-alike.
bool OneName(const std::string& a, const std::string& b) { return NameKey(a) == NameKey(b) || NameLook(a) == NameLook(b); }

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace

TEST(NameRule, LettersOfOneScriptWithTheirAccentsDigitsAndSeparators) {
    const struct {
        std::string name;
        eNameProblem problem;
    } cases[] = {
        {"Ann", eNameProblem::kNone},
        {"Ann-Lee_2.0 x", eNameProblem::kNone},
        {"José", eNameProblem::kNone},
        {"Zoë", eNameProblem::kNone},
        {"Łódź Æsir", eNameProblem::kNone},
        {"Ελένη", eNameProblem::kNone},
        {"Иван 3", eNameProblem::kNone},
        {".Alice", eNameProblem::kNone},
        {"2024", eNameProblem::kNone},
        {Repeat("é", 24), eNameProblem::kNone},  // 24 letters, 48 bytes
        {"", eNameProblem::kEmpty},
        {Repeat("é", 25), eNameProblem::kTooLong},
        {Repeat("a", 25), eNameProblem::kTooLong},
        {"\xc3", eNameProblem::kNotText},          // cut
        {"\xc0\xaf", eNameProblem::kNotText},      // overlong '/'
        {"\xed\xa0\x80", eNameProblem::kNotText},  // a surrogate
        {"\xe9", eNameProblem::kNotText},          // Latin-1, not UTF-8
        {"e\xcc\x81", eNameProblem::kCharacter},   // an accent apart from its letter
        {"a/b", eNameProblem::kCharacter},
        {"<b>", eNameProblem::kCharacter},
        {"it's", eNameProblem::kCharacter},
        {"a%20b", eNameProblem::kCharacter},
        {"a\tb", eNameProblem::kCharacter},
        {std::string("a\0b", 3), eNameProblem::kCharacter},
        {"€uro", eNameProblem::kCharacter},
        {"\xf0\x9f\x98\x80", eNameProblem::kCharacter},  // an emoji
        {"a\xe2\x80\x8b" "b", eNameProblem::kCharacter},  // a zero-width space
        {"ǅ", eNameProblem::kCharacter},                 // past the letters the game draws
        {" Carol", eNameProblem::kSpaceAtEnd},
        {"Carol ", eNameProblem::kSpaceAtEnd},
        {"Ca  rol", eNameProblem::kTwoSpaces},
        {"\xd0\x90lice", eNameProblem::kScripts},  // Cyrillic A among Latin letters
        {"Ivan Иван", eNameProblem::kScripts},
        {"αβγ abc", eNameProblem::kScripts},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckName(c.name), c.problem) << '"' << c.name << '"';
        EXPECT_EQ(ValidBoardName(c.name), c.problem == eNameProblem::kNone) << c.name;
        EXPECT_EQ(NameProblemWords(c.problem)[0] == '\0', c.problem == eNameProblem::kNone) << c.name;
    }
}

TEST(NameRule, LookAlikesAreOneNameAndOthersStayApart) {
    const struct {
        const char* a;
        const char* b;
    } same[] = {
        {"Alice", "Alice."},  {"Alice", ".Alice"},   {"Alice", "-Alice_"},  {"Alice", "ALICE"},
        {"Alice", "AIice"},   {"Alice", "A1ice"},    {"mary", "rnary"},     {"Mary", "rnary"},
        {"wendy", "vvendy"},  {"Wendy", "VVendy"},   {"B0b", "bob"},        {"BOB", "B0B"},
        {"l", "I"},           {"l", "1"},            {"Ca rol", "Ca-rol"},  {"Ca_.-rol", "Ca rol"},
        {"pay", "рау"},       {"ocean", "осеаn"},    {"Ace", "Асе"},        {"José", "JOSÉ"},
        {"Straße", "STRASSE"}, {"Zoë", "zoë"},       {"Ελένη", "ΕΛΈΝΗ"},
    };
    for (const auto& c : same) EXPECT_TRUE(OneName(c.a, c.b)) << c.a << " and " << c.b;
    const struct {
        const char* a;
        const char* b;
    } apart[] = {
        {"Alice", "Alicia"}, {"Bob", "Rob"},   {"José", "Jose"},      {"Zoë", "Zoe"},  {"Ann Lee", "AnnLee"},
        {"Ivan", "Иван"},    {"mary", "nary"}, {"wendy", "vendy"},    {"a", "b"},      {"Ann", "Anna"},
    };
    for (const auto& c : apart) EXPECT_FALSE(OneName(c.a, c.b)) << c.a << " and " << c.b;
    // A look is of the name, not of its separators at the ends.
    EXPECT_EQ(NameLook("..Alice.."), NameLook("Alice"));
    EXPECT_EQ(NameKey("AnN-x"), "ann-x");
}

TEST(NameRule, UnicodeTextIsReadStrictlyAndErasedACharacterAtATime) {
    std::u32string text;
    EXPECT_TRUE(DecodeUtf8("aé€😀", text));
    EXPECT_EQ(text, std::u32string(U"aé€😀"));
    std::string back;
    for (char32_t c : text) AppendUtf8(back, c);
    EXPECT_EQ(back, "aé€😀");
    for (const char* bad : {"\x80", "\xc3", "\xe2\x82", "\xf4\x90\x80\x80", "\xf8\x88\x80\x80\x80", "\xe0\x80\x80"})
        EXPECT_FALSE(DecodeUtf8(bad, text)) << bad;
    EXPECT_EQ(LastUtf8Length("Jos\xc3\xa9"), 2u);
    EXPECT_EQ(LastUtf8Length("a\xf0\x9f\x98\x80"), 4u);
    EXPECT_EQ(LastUtf8Length("ab"), 1u);
    EXPECT_EQ(LastUtf8Length(""), 0u);
}

// The page takes its letters from the tables; the board from ICU. They agree
// on every character a name may hold, alone and beside every other, and on
// names made at random of those and of others.
TEST(NameRule, ThePagesTablesAgreeWithIcu) {
    std::vector<std::string> letters;
    int allowed = 0;
    for (char32_t c = 0; c < 0x3000; ++c) {
        if (c >= 0xd800 && c <= 0xdfff) continue;
        ASSERT_EQ(sIcuLetters::Allowed(c), sTableLetters::Allowed(c)) << std::hex << static_cast<unsigned>(c);
        std::string one;
        AppendUtf8(one, c);
        if (sIcuLetters::Allowed(c)) {
            ++allowed;
            ASSERT_EQ(sIcuLetters::Script(c), sTableLetters::Script(c)) << one;
        }
        if (sIcuLetters::Allowed(c) || (c % 61 == 0 && c > 0x7f)) letters.push_back(one);
    }
    // Latin-1's and Latin Extended-A's letters at least, and ASCII's.
    EXPECT_GT(allowed, 62 + 10 + 4 + 62 + 128);
    auto agree = [](const std::string& name) {
        const eNameProblem problem = rule_steps::Check<sIcuLetters>(name);
        EXPECT_EQ(problem, rule_steps::Check<sTableLetters>(name)) << name;
        if (problem != eNameProblem::kNone) return;
        EXPECT_EQ(rule_steps::Look<sIcuLetters>(name), rule_steps::Look<sTableLetters>(name)) << name;
        EXPECT_EQ(sIcuLetters::Fold(name), sTableLetters::Fold(name)) << name;
    };
    for (const char* name : {"José", "Zoë", "Ærøskøbing", "Straße", "İstanbul", "ǅ", "ΣΊΣΥΦΟΣ", "ſtar", "Ĳsselmeer",
                             "ŉ", "Ŀl", "Алёна", "Аlice", "a--b", "e\xcc\x81"})
        agree(name);
    for (const std::string& a : letters)
        for (const std::string& b : letters) agree(a + b);
    std::mt19937 random(46);
    for (int i = 0; i < 20000; ++i) {
        std::string name;
        const int length = 1 + static_cast<int>(random() % 26);
        for (int k = 0; k < length; ++k) name += letters[random() % letters.size()];
        agree(name);
    }
}
