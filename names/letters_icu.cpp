// The letters' facts from ICU: its spoof checker for the one-script rule and
// the confusable skeleton (UTS #39), its normalizer for NFC, its case folding.
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>

#include <bitset>
#include <vector>

#include "names/letters.h"

namespace {

// Below this every allowed character lies (kNameMaxBytes counts on it).
constexpr char32_t kLetterLimit = 0x800;

// The blocks a name's letters come from: the game draws each of their
// letters in its own type.
struct sBlock {
    char32_t first, last;
};
constexpr sBlock kBlocks[] = {
    {0x00c0, 0x017f},  // Latin-1's letters and Latin Extended-A
    {0x0386, 0x03ce},  // Greek: today's letters, with tonos and dialytika
    {0x0400, 0x045f},  // Cyrillic: Russian's, Ukrainian's, Belarusian's, Serbian's, Macedonian's
};

eNameScript ScriptOf(char32_t c) {
    UErrorCode e = U_ZERO_ERROR;
    const UScriptCode s = uscript_getScript(static_cast<UChar32>(c), &e);
    if (U_FAILURE(e)) return eNameScript::kCommon;
    if (s == USCRIPT_LATIN) return eNameScript::kLatin;
    if (s == USCRIPT_GREEK) return eNameScript::kGreek;
    if (s == USCRIPT_CYRILLIC) return eNameScript::kCyrillic;
    return eNameScript::kCommon;
}

const UNormalizer2* Nfc() {
    UErrorCode e = U_ZERO_ERROR;
    const UNormalizer2* n = unorm2_getNFCInstance(&e);
    return U_SUCCESS(e) ? n : nullptr;
}

// A letter of a name: cased or plain letters (no modifiers, no marks) of the
// three scripts, each in NFC (that no two of them join is checked by the
// table's maker, which tries every pair).
bool IsNameLetter(char32_t c) {
    bool inBlock = false;
    for (const sBlock& b : kBlocks) inBlock = inBlock || (c >= b.first && c <= b.last);
    if (!inBlock) return false;
    const int8_t type = u_charType(static_cast<UChar32>(c));
    if (type != U_UPPERCASE_LETTER && type != U_LOWERCASE_LETTER && type != U_TITLECASE_LETTER &&
        type != U_OTHER_LETTER)
        return false;
    if (ScriptOf(c) == eNameScript::kCommon) return false;
    const UNormalizer2* n = Nfc();
    const UChar one[2] = {static_cast<UChar>(c), 0};
    UErrorCode e = U_ZERO_ERROR;
    return n != nullptr && unorm2_isNormalized(n, one, 1, &e) && U_SUCCESS(e);
}

const std::bitset<kLetterLimit>& AllowedSet() {
    static const std::bitset<kLetterLimit> set = [] {
        std::bitset<kLetterLimit> s;
        for (char32_t c = 'a'; c <= 'z'; ++c) s.set(c).set(c - 'a' + 'A');
        for (char32_t c = '0'; c <= '9'; ++c) s.set(c);
        for (char32_t c : {U' ', U'-', U'_', U'.'}) s.set(c);
        for (char32_t c = 0x80; c < kLetterLimit; ++c)
            if (IsNameLetter(c)) s.set(c);
        return s;
    }();
    return set;
}

std::vector<UChar> Utf16(std::string_view utf8) {
    std::vector<UChar> out(utf8.size() + 1);
    int32_t length = 0;
    UErrorCode e = U_ZERO_ERROR;
    u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &length, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &e);
    if (U_FAILURE(e)) return {};
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::string Utf8(const std::vector<UChar>& text) {
    std::string out(text.size() * 3 + 1, '\0');
    int32_t length = 0;
    UErrorCode e = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                static_cast<int32_t>(text.size()), &e);
    if (U_FAILURE(e)) return std::string();
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// One checker for every thread: configured once, then only read, as ICU allows.
const USpoofChecker* Checker() {
    static USpoofChecker* checker = [] {
        UErrorCode e = U_ZERO_ERROR;
        USpoofChecker* sc = uspoof_open(&e);
        uspoof_setRestrictionLevel(sc, USPOOF_HIGHLY_RESTRICTIVE);
        uspoof_setChecks(sc, USPOOF_RESTRICTION_LEVEL, &e);
        return U_SUCCESS(e) ? sc : nullptr;
    }();
    return checker;
}

std::vector<UChar> Skeleton(const std::vector<UChar>& text) {
    const USpoofChecker* sc = Checker();
    if (sc == nullptr || text.empty()) return text;
    std::vector<UChar> out(text.size() * 4 + 8);
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode e = U_ZERO_ERROR;
        const int32_t n = uspoof_getSkeleton(sc, 0, text.data(), static_cast<int32_t>(text.size()), out.data(),
                                             static_cast<int32_t>(out.size()), &e);
        if (e == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(static_cast<std::size_t>(n));
            continue;
        }
        if (U_FAILURE(e)) return text;
        out.resize(static_cast<std::size_t>(n));
        return out;
    }
    return text;
}

std::vector<UChar> Folded(const std::vector<UChar>& text) {
    if (text.empty()) return text;
    std::vector<UChar> out(text.size() * 3 + 8);
    UErrorCode e = U_ZERO_ERROR;
    const int32_t n = u_strFoldCase(out.data(), static_cast<int32_t>(out.size()), text.data(),
                                    static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT, &e);
    if (U_FAILURE(e)) return text;
    out.resize(static_cast<std::size_t>(n));
    return out;
}

}  // namespace

bool sIcuLetters::Allowed(char32_t c) { return c < kLetterLimit && AllowedSet().test(c); }

eNameScript sIcuLetters::Script(char32_t c) { return ScriptOf(c); }

bool sIcuLetters::Nfc(std::string_view utf8) {
    const UNormalizer2* n = ::Nfc();
    const std::vector<UChar> text = Utf16(utf8);
    UErrorCode e = U_ZERO_ERROR;
    const UBool yes = n != nullptr && unorm2_isNormalized(n, text.data(), static_cast<int32_t>(text.size()), &e);
    return yes && U_SUCCESS(e);
}

bool sIcuLetters::OneScript(std::string_view utf8) {
    const USpoofChecker* sc = Checker();
    if (sc == nullptr) return false;
    UErrorCode e = U_ZERO_ERROR;
    const int32_t result = uspoof_check2UTF8(sc, utf8.data(), static_cast<int32_t>(utf8.size()), nullptr, &e);
    return U_SUCCESS(e) && (result & USPOOF_RESTRICTION_LEVEL) == 0;
}

std::string sIcuLetters::Look(std::string_view utf8) { return Utf8(Skeleton(Folded(Skeleton(Utf16(utf8))))); }

std::string sIcuLetters::Fold(std::string_view utf8) { return Utf8(Folded(Utf16(utf8))); }
