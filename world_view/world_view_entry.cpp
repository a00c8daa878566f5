// The name and the identity code, typed in the world view with the game's
// own letters: the rule shown, a name outside it refused there in words and
// never cut; a code replaces the player's secret on this device.
#include <SDL.h>

#include <iostream>

#include "app/board.h"
#include "app/platform.h"
#include "app/volume.h"
#include "render/draw.h"
#include "saves/board_identity.h"
#include "saves/identity_code.h"
#include "world_view/world_view.h"
#include "world_view/world_view_state.h"

namespace {

void KeepTypedCode() {
    sWorldView& v = gView;
    std::string key;
    if (!ReadIdentityCode(v.typed, key)) {
        v.problem = "a code is 32 to 128 of 0-9 a-f (spaces do not count)";
        std::cout << "world: identity code not taken (" << v.problem << ")" << std::endl;
        return;
    }
    v.typing = false;
    if (!PlatformKeepBoardKey(key)) return;
    std::cout << "world: identity code kept; runs go as that player's" << std::endl;
    if (v.showCode) v.code = GroupedIdentityCode(key);
    RestartBoardSending();
}

void KeepTypedName() {
    sWorldView& v = gView;
    v.problem = NameProblem(v.typed);
    if (!v.problem.empty()) {
        std::cout << "world: name \"" << v.typed << "\" not taken (" << v.problem << ")" << std::endl;
        return;
    }
    v.typing = false;
    if (v.typed == gSettings.name) return;
    SetBoardName(v.typed);
    std::cout << "world: name " << v.typed << " kept for " << gSettings.board << std::endl;
    AskWorldPage();
}

// The character a key types with Shift held or not; 0 for none.
char Typed(int sym, bool shift) {
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<char>((shift ? 'A' : 'a') + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9 && !shift) return static_cast<char>('0' + (sym - SDLK_0));
    if (sym >= SDLK_KP0 && sym <= SDLK_KP9) return static_cast<char>('0' + (sym - SDLK_KP0));
    if (sym == SDLK_SPACE) return ' ';
    if (sym == SDLK_MINUS) return shift ? '_' : '-';
    if (sym == SDLK_PERIOD || sym == SDLK_KP_PERIOD) return '.';
    return 0;
}

}  // namespace

void StartWorldTyping(bool code) {
    sWorldView& v = gView;
    v.typing = true;
    v.typingCode = code;
    v.typed = code ? std::string() : gSettings.name;
    v.problem.clear();
}

bool WorldViewTyping() { return gView.typing; }

std::string NameProblem(const std::string& name) {
    if (name.empty()) return "a name has at least one letter";
    if (name.size() > kBoardNameMax) return "a name has at most 24 characters";
    if (name.front() == ' ' || name.back() == ' ') return "no space at the start or the end";
    if (name.find("  ") != std::string::npos) return "no two spaces in a row";
    if (!ValidBoardName(name)) return "only A-Z, a-z, 0-9, space, - _ and .";
    return std::string();
}

void NoteWorldTyping(int sym, bool shift) {
    sWorldView& v = gView;
    if (!v.typing) return;
    if (sym == SDLK_BACKSPACE) {
        if (!v.typed.empty()) v.typed.pop_back();
        v.problem.clear();
        return;
    }
    if (sym == SDLK_ESCAPE) {
        v.typing = false;
        return;
    }
    if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) {
        if (v.typingCode)
            KeepTypedCode();
        else
            KeepTypedName();
        return;
    }
    const char c = Typed(sym, shift);
    if (c == 0) return;
    if (v.typingCode) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ' ';
        if (hex && v.typed.size() < kBoardKeyMax + kBoardKeyMax / 4) v.typed.push_back(c);
        return;
    }
    // Past 24 the key is refused in words, never cut silently.
    if (v.typed.size() >= kBoardNameMax) {
        v.problem = "a name has at most 24 characters";
        return;
    }
    v.typed.push_back(c);
    v.problem.clear();
}
