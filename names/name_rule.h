// A player's name on a world board: one rule, with its words, for the board
// that keeps names, the game that types and sends them and the page.
//
// A name is 1 to 24 characters of UTF-8 in NFC: letters of one script (Latin,
// Greek or Cyrillic, accented ones too), digits, and single spaces, '-', '_'
// or '.' between them. Two names that look alike are one name: their look
// (NameLook) is the same.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr std::size_t kNameMaxLetters = 24;
// Every character a name may hold is below U+0800: two bytes of UTF-8 at most.
constexpr std::size_t kNameMaxBytes = 2 * kNameMaxLetters;

enum class eNameProblem {
    kNone,
    kEmpty,
    kTooLong,
    kNotText,     // not UTF-8
    kCharacter,   // a character no name holds
    kNotJoined,   // an accent apart from its letter: not NFC
    kSpaceAtEnd,
    kTwoSpaces,
    kScripts,     // letters of two scripts
};

eNameProblem CheckName(std::string_view name);
inline bool ValidBoardName(std::string_view name) { return CheckName(name) == eNameProblem::kNone; }

// Why a name is not one, in a few words ("" for kNone).
const char* NameProblemWords(eNameProblem problem);
// The rule in one line, as the board's errors, the game's entry and the page say it.
extern const char kNameRuleWords[];
// Its two halves, for the game's entry, which shows it on two lines.
extern const char kNameRuleLetters[];
extern const char kNameRuleSpaces[];

// What a valid name looks like: two names of one look are one name on a
// board. Case, accents' look-alikes and the usual confusables ("rn" and "m",
// "l", "I" and "1", "O" and "0", "vv" and "w", Cyrillic "а" and Latin "a")
// fall together; a run of separators is one, and those at either end go.
std::string NameLook(std::string_view name);
// The form a name is held under: case folded, one holder for "José" and "JOSÉ".
std::string NameKey(std::string_view name);
// Whether a name may hold this character at all (the game's entry takes only these).
bool NameCharacter(char32_t c);

// The name as the X-Glowchain-Name header carries it: as it is in ASCII,
// %XX-escaped beyond (a header's bytes are not text); the board decodes %XX there.
std::string NameHeaderValue(std::string_view name);
