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

// A row as drawn: the rank and the total right against their columns'
// edges, the name between them, squeezed where it would reach the total;
// each part's pen from the column's left edge.
struct sWorldLine {
    char rank[12] = "";
    char total[16] = "";
    std::string name;
    float squeeze = 1;
    float rankAt = 0, nameAt = 0, totalAt = 0;
};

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
    std::vector<sWorldLine> topLines, aroundLines;
    std::vector<std::string> latestLines;
    std::string head;  // the player's rank, or that there is none
    float boardSqueeze = 1;  // the board's address, within its room
};
extern sWorldView gView;

// The rows' places: the top ten on the left, the names around the player on
// the right, each column kWorldColumn wide; a row's letters are as tall as
// the rows are apart.
constexpr float kWorldRowsTop = 630, kWorldRowStep = 28, kWorldLeft = 40, kWorldRight = 540, kWorldColumn = 444;
constexpr float kWorldGap = 14;
// The board's address beside the periods, from here to the panel's edge.
constexpr float kWorldBoardLeft = 660, kWorldBoardRight = 984, kWorldBoardHeight = 22;

// How much a line must be squeezed to stay within width at height (1: not at all).
float WorldSqueeze(std::string_view text, float height, float width);
// The same for a text that lasts as long as the game (a literal), measured
// once for each text, height and width.
float FixedLineSqueeze(const char* text, float height, float width);
// A row as drawn, its parts placed.
sWorldLine WorldLine(const sWorldRow& row);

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
