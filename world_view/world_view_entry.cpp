// The name and the identity code, typed in the world view with the game's
// own letters: the rule shown, a name outside it refused there in words and
// never cut; a code replaces the player's secret on this device.
#include <SDL.h>

#include <iostream>

#include "core/board.h"
#include "core/platform.h"
#include "core/volume.h"
#include "base/keys.h"
#include "names/utf8.h"
#include "render/draw.h"
#include "saves/board_identity.h"
#include "saves/identity_code.h"
#include "world_view/world_view.h"
#include "world_view/world_view_state.h"

namespace {

// The keys give characters (SDL's unicode) only while a name is typed.
void StopTyping() {
    gView.typing = false;
    SDL_EnableUNICODE(0);
}

void KeepTypedCode() {
    sWorldView& v = gView;
    std::string key;
    if (!ReadIdentityCode(v.typed, key)) {
        v.problem = "a code is 32 to 128 of 0-9 a-f (spaces do not count)";
        std::cout << "world: identity code not taken (" << v.problem << ")" << std::endl;
        return;
    }
    StopTyping();
    if (!PlatformKeepBoardKey(key)) return;
    std::cout << "world: identity code kept; runs go as that player's" << std::endl;
    if (v.showCode) v.code = GroupedIdentityCode(key);
    RestartBoardSending();
}

void KeepTypedName() {
    sWorldView& v = gView;
    v.problem = NameProblemWords(CheckName(v.typed));
    if (!v.problem.empty()) {
        std::cout << "world: name \"" << v.typed << "\" not taken (" << v.problem << ")" << std::endl;
        return;
    }
    StopTyping();
    if (v.typed == gSettings.name) return;
    SetBoardName(v.typed);
    std::cout << "world: name " << v.typed << " kept for " << gSettings.board << std::endl;
    AskWorldPage();
}

// The character a key types with Shift held or not; 0 for none.
char Typed(int sym, bool shift) {
    if (sym >= kKeyA && sym <= kKeyZ) return static_cast<char>((shift ? 'A' : 'a') + (sym - kKeyA));
    if (sym >= kKey0 && sym <= kKey9 && !shift) return static_cast<char>('0' + (sym - kKey0));
    if (sym >= kKeyPad0 && sym <= kKeyPad9) return static_cast<char>('0' + (sym - kKeyPad0));
    if (sym == kKeySpace) return ' ';
    if (sym == kKeyMinus) return shift ? '_' : '-';
    if (sym == kKeyPeriod || sym == kKeyPadPeriod) return '.';
    return 0;
}

}  // namespace

void StartWorldTyping(bool code) {
    sWorldView& v = gView;
    v.typing = true;
    v.typingCode = code;
    v.typed = code ? std::string() : gSettings.name;
    v.problem.clear();
    SDL_EnableUNICODE(code ? 0 : 1);
}

bool WorldViewTyping() { return gView.typing; }

void NoteWorldTyping(int sym, bool shift, char32_t typed) {
    sWorldView& v = gView;
    if (!v.typing) return;
    if (sym == kKeyBackspace) {
        v.typed.resize(v.typed.size() - LastUtf8Length(v.typed));
        v.problem.clear();
        return;
    }
    if (sym == kKeyEscape) {
        StopTyping();
        return;
    }
    if (sym == kKeyReturn || sym == kKeyPadEnter) {
        if (v.typingCode)
            KeepTypedCode();
        else
            KeepTypedName();
        return;
    }
    if (v.typingCode) {
        const char c = Typed(sym, shift);
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ' ';
        if (hex && v.typed.size() < kBoardKeyMax + kBoardKeyMax / 4) v.typed.push_back(c);
        return;
    }
    // The character the key typed, as the keyboard's layout gives it; the
    // key's own where SDL gives none.
    const char32_t c = typed != 0 ? typed : static_cast<unsigned char>(Typed(sym, shift));
    if (c < 0x20 || c == 0x7f) return;
    // A character no name holds, or one past 24, is refused in words: never
    // dropped or cut in silence.
    if (!NameCharacter(c)) {
        v.problem = NameProblemWords(eNameProblem::kCharacter);
        return;
    }
    std::u32string letters;
    if (DecodeUtf8(v.typed, letters) && letters.size() >= kNameMaxLetters) {
        v.problem = NameProblemWords(eNameProblem::kTooLong);
        return;
    }
    AppendUtf8(v.typed, c);
    v.problem.clear();
}
