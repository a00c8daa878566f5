// The world view's own state, shared by its parts: the state and its reads
// (world_view_state.cpp), the input and the rows chosen (world_view.cpp), the
// name and code typed (world_view_entry.cpp) and the drawing (world_view_draw.cpp).
// Only these include it.
#pragma once

#include <string>
#include <vector>

#include "game/vec.h"
#include "net/world_rows.h"
#include "saves/replay_file.h"

struct sWorldView {
    eWorldPeriod period = eWorldPeriod::kAll;
    unsigned serial = 0;
    bool loading = false;
    bool loaded = false;
    sWorldPage page;
    int localWaiting = 0;
    std::string refusal;         // the board's words on the player's last refused run
    int chosen = 0;              // of the top rows, then the rows around the player
    unsigned watchSerial = 0;    // the replay asked for, 0 when none
    bool raceAsked = false;      // it is to be raced in the next game, not watched
    sWorldRow watched;           // its row
    std::string why;             // why the chosen row cannot be watched
    sReplay replay;
    bool typing = false;
    bool typingCode = false;  // the identity code, else the name
    std::string typed;
    bool showCode = false;
    std::string code;  // grouped, while shown
    std::string problem;  // why the name typed was not taken
    // The page's lines as drawn, made once when it arrives (TakeWorldPage).
    std::vector<std::string> topLines, aroundLines, latestLines;
    std::string head;  // the player's rank, or that there is none
};
extern sWorldView gView;

// The rows' places: the top ten on the left, the names around the player on the right.
constexpr float kWorldRowsTop = 630, kWorldRowStep = 26, kWorldLeft = 40, kWorldRight = 540;
// The letters: height to width, as the generated images are drawn (64 by 128,
// the ink a little narrower than the cell).
constexpr float kLetterAspect = 0.5f, kLetterAdvance = 0.46f;

// A read of the chosen period for the board and name set now.
void AskWorldPage();
// The page read becomes the view's, with its lines.
void TakeWorldPage(sWorldPage&& page);
// Where row i stands: its left edge and its middle; the chosen row, if any.
Vec2f WorldRowAt(int i);
const sWorldRow* ChosenWorldRow();
// The name (code false) or identity code entry begins.
void StartWorldTyping(bool code);
// The entry, drawn in place of the rows while it is open.
void DrawWorldEntry();
