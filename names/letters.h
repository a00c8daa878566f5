// What the name rule asks of characters, from one of two sources that must
// agree: ICU itself (the board and the desktop game), or the tables a host
// tool writes from ICU at build time (the page, which cannot link ICU).
#pragma once

#include <string>
#include <string_view>

// The scripts a name's letters come from; digits and separators are common to all.
enum class eNameScript { kCommon, kLatin, kGreek, kCyrillic };

struct sIcuLetters {
    static bool Allowed(char32_t c);
    static eNameScript Script(char32_t c);
    // The text is made of allowed characters.
    static bool Nfc(std::string_view utf8);
    static bool OneScript(std::string_view utf8);
    // The confusable skeleton of the case-folded skeleton (UTS #39).
    static std::string Look(std::string_view utf8);
    static std::string Fold(std::string_view utf8);
};

struct sTableLetters {
    static bool Allowed(char32_t c);
    static eNameScript Script(char32_t c);
    static bool Nfc(std::string_view utf8);
    static bool OneScript(std::string_view utf8);
    static std::string Look(std::string_view utf8);
    static std::string Fold(std::string_view utf8);
};

// One row of the generated table: an allowed character outside ASCII's
// letters and digits, its script, its look and its folded form.
struct sNameLetterRow {
    char32_t c;
    eNameScript script;
    const char* look;
    const char* fold;
};
