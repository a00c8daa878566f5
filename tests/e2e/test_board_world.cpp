// The world page of the records against a real world board: its reads and
// periods, a world run watched, the name and the identity code typed in the
// game, and a board that is stopped or hangs holding nothing of the game.
#include "tests/e2e/board_fixture.h"
#include "render/glyph_text.h"
#include "tests/support/fifo_lines.h"
#include "tests/support/frame_gaps.h"
#include "tests/support/play_checks.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>

// Quitting while a read hangs: at once, as quitting goes on a loaded machine
// (a second or two); a quit held by the read would wait out the rest of its 15 s.
constexpr std::chrono::milliseconds kQuitAtOnce{5000};

// The world page of the records against the real board: W on the splash
// opens it, its three periods read in the background, Left and Right move
// between the pages, and the listed game shows.
TEST_F(BoardTest, TheWorldPageReadsTheBoardForEachPeriod) {
    auto first = StartGame({"--board", url_, "--name", "World Seer"}, player_);
    Play(*first);
    Escape(*first);
    std::string id = SentId(first->Output(), url_);
    auto game = StartGame({}, player_);
    if (id.empty()) {
        ASSERT_TRUE(game->WaitForOutput("board: sent ", 20s)) << game->Output();
        id = SentId(game->Output(), url_);
    }
    ASSERT_EQ(Checked(id).value("status", ""), "listed") << board_->Output();
    std::this_thread::sleep_for(1200ms);  // the board's pages are shared for a second
    std::this_thread::sleep_for(800ms);
    game->MouseMove(1000, 20);
    // The output holds the line n times within the timeout.
    auto lines = [&](const std::string& line, int n) {
        for (int i = 0; i < 100 && Count(game->Output(), line) < n; ++i) std::this_thread::sleep_for(100ms);
        return Count(game->Output(), line) == n;
    };
    game->TapKey("w", 100ms);
    const std::string all = "world: 1 rows from " + url_ + " (all)";
    ASSERT_TRUE(lines(all, 1)) << game->Output();
    // The day's run comes after the periods: this board's one run is no day's run.
    const struct {
        const char* key;
        const char* period;
        int times;
        int rows = 1;
    } periods[] = {{"2", "week", 1}, {"3", "day", 1}, {"p", "daily", 1, 0}, {"p", "all", 2}, {"Left", "all", 2},
                   {"Right", "all", 3}};
    for (const auto& p : periods) {
        SCOPED_TRACE(p.key);
        game->TapKey(p.key, 100ms);
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(lines("world: " + std::to_string(p.rows) + " rows from " + url_ + " (" + p.period + ")", p.times))
            << game->Output();
    }
    const Image shot = game->Screenshot();
    // The names and numbers drawn on the left half, where the top ten stand.
    EXPECT_GT(LitShare(shot, 40, 140, 500, 200), 0.01);

    // The listed run watched from its row: the board's own total at its end,
    // then the page again.
    const int board = Checked(id).value("total", -99999);
    game->TapKey("Return", 100ms);
    ASSERT_TRUE(game->WaitForOutput("world: watching " + id + " (World Seer, rank 1)", 10s)) << game->Output();
    const std::string watched = "result: level ";
    for (int i = 0; i < 1200 && Count(game->Output(), watched) < 1; ++i) std::this_thread::sleep_for(100ms);
    const std::string out = game->Output();
    ASSERT_EQ(Count(out, watched), 1) << out;
    EXPECT_EQ(ResultTotal(out.substr(out.find("world: watching "))), board) << out;
    // With the board gone the row says why it cannot be watched, and the game goes on.
    StopBoard();
    std::this_thread::sleep_for(500ms);
    game->TapKey("Return", 100ms);
    ASSERT_TRUE(game->WaitForOutput("world: " + id + " cannot be watched (", 10s)) << game->Output();
    EXPECT_TRUE(game->Running());
    game->TapKey("Escape", 100ms);  // back to the splash screen
    std::this_thread::sleep_for(500ms);
    Escape(*game);
}

// With the board stopped the page says so at once and the game runs on.
TEST_F(BoardTest, TheWorldPageSaysWhenTheBoardIsNotReached) {
    StopBoard();
    auto game = StartGame({"--board", url_, "--name", "Lone Player"}, player_);
    std::this_thread::sleep_for(800ms);
    game->MouseMove(1000, 20);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const auto start = std::chrono::steady_clock::now();
        game->TapKey(round == 0 ? "w" : "F5", 100ms);
        ASSERT_TRUE(game->WaitForOutput("world: " + url_ + " not reached (", 5s)) << game->Output();
        for (int i = 0; i < 20 && Count(game->Output(), "world: " + url_ + " not reached (") <= round; ++i)
            std::this_thread::sleep_for(100ms);
        EXPECT_EQ(Count(game->Output(), "world: " + url_ + " not reached ("), round + 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    }
    game->TapKey("Escape", 100ms);
    std::this_thread::sleep_for(500ms);
    Escape(*game);
}

// A board without a name: the world page asks for one, typed in the game,
// refuses one outside the rule in words, keeps the next, and the games go
// under it.
TEST_F(BoardTest, TheNameIsTypedInTheWorldPageAndGamesGoUnderIt) {
    auto game = StartGame({"--board", url_}, player_);
    ASSERT_TRUE(game->WaitForOutput("board: no name to send games under", 10s)) << game->Output();
    std::this_thread::sleep_for(800ms);
    game->MouseMove(1000, 20);
    game->TapKey("w", 100ms);
    ASSERT_TRUE(game->WaitForOutput("world: 0 rows from " + url_ + " (all)", 10s)) << game->Output();
    // m, p and - are the game's own keys elsewhere: here they are letters.
    for (const char* key : {"shift+a", "d", "a", "space", "space", "m", "Return"}) game->TapKey(key, 60ms);
    ASSERT_TRUE(game->WaitForOutput("world: name \"Ada  m\" not taken (no two spaces in a row)", 10s)) << game->Output();
    for (const char* key : {"BackSpace", "BackSpace", "shift+l", "period", "minus", "p", "Return"})
        game->TapKey(key, 60ms);
    ASSERT_TRUE(game->WaitForOutput("world: name Ada L.-p kept for " + url_, 10s)) << game->Output();
    EXPECT_EQ(game->Output().find("volume "), std::string::npos) << "m and - were letters";
    EXPECT_NE(ReadWholeFile(root_ + "/player/config/glowchain/settings.txt").find("name Ada L.-p\n"), std::string::npos);
    ASSERT_TRUE(game->WaitForOutput("world: 0 rows from " + url_ + " (all)", 10s));
    game->TapKey("Escape", 100ms);
    std::this_thread::sleep_for(500ms);
    // The sending began with the name: this game goes under it.
    game->MouseMove(1000, 20);
    Play(*game);
    Escape(*game);
    std::string id = SentId(game->Output(), url_);
    if (id.empty()) {
        auto next = StartGame({}, player_);
        ASSERT_TRUE(next->WaitForOutput("board: sent ", 20s)) << next->Output();
        id = SentId(next->Output(), url_);
        Escape(*next);
    }
    ASSERT_NE(id, "") << game->Output();
    EXPECT_EQ(Checked(id).value("name", ""), "Ada L.-p");
}

// A name beyond ASCII, typed as the keyboard gives it: each letter drawn in
// the game's own letters, the name kept in UTF-8 and listed under it as typed.
TEST_F(BoardTest, AnAccentedNameIsTypedDrawnInTheGamesLettersAndListedAsTyped) {
    auto game = StartGame({"--board", url_}, player_);
    ASSERT_TRUE(game->WaitForOutput("board: no name to send games under", 10s)) << game->Output();
    std::this_thread::sleep_for(800ms);
    game->MouseMove(1000, 20);
    game->TapKey("w", 100ms);
    ASSERT_TRUE(game->WaitForOutput("world: 0 rows from " + url_ + " (all)", 10s)) << game->Output();
    // Typed as a keyboard with these letters types them (xdotool's spare key
    // for a letter its layout lacks reaches SDL 1.2 as no key press at all).
    auto typed = [&](const std::string& text) {
        Shell(std::string(GLOWCHAIN_XTYPE) + " '" + text + "' 80");
        std::this_thread::sleep_for(400ms);
        return game->Screenshot();
    };
    // The typed line: letters 44 high, centred 258 from the top, the pen from
    // x 40: the fourth letter's cell begins where "Jos" ends.
    const Image accented = typed("José");
    game->TapKey("BackSpace", 100ms);
    const Image plain = typed("e");
    game->TapKey("BackSpace", 100ms);
    const Image again = typed("é");
    const int fourth = static_cast<int>(40 + GlyphTextWidth("Jos", 44) - kGlyphPen * 44);
    EXPECT_GT(MeanDifference(accented, plain, fourth, 236, fourth + 30, 280), 3.0) << "é drawn as e";
    EXPECT_LT(MeanDifference(accented, again, 40, 236, 200, 280), 0.2) << "Backspace erased more than é";
    typed(" Zoë");
    game->TapKey("Return", 100ms);
    ASSERT_TRUE(game->WaitForOutput("world: name José Zoë kept for " + url_, 10s)) << game->Output();
    EXPECT_NE(ReadWholeFile(root_ + "/player/config/glowchain/settings.txt").find("name José Zoë\n"), std::string::npos);
    ASSERT_TRUE(game->WaitForOutput("world: 0 rows from " + url_ + " (all)", 10s));
    game->TapKey("Escape", 100ms);
    std::this_thread::sleep_for(500ms);
    game->MouseMove(1000, 20);
    Play(*game);
    Escape(*game);
    std::string id = SentId(game->Output(), url_);
    if (id.empty()) {
        auto next = StartGame({}, player_);
        ASSERT_TRUE(next->WaitForOutput("board: sent ", 20s)) << next->Output();
        id = SentId(next->Output(), url_);
        Escape(*next);
    }
    ASSERT_NE(id, "") << game->Output();
    EXPECT_EQ(Checked(id).value("name", ""), "José Zoë");
}

// The identity code carried to another device: typed there, the same name
// is taken from it, where before it was refused as another player's.
TEST_F(BoardTest, AnIdentityCodeTypedOnAnotherDeviceKeepsTheName) {
    auto first = StartGame({"--board", url_, "--name", "Carry On"}, player_);
    Play(*first);
    Escape(*first);
    const std::string keyFile = ReadWholeFile(root_ + "/player/data/glowchain/board-key.txt");
    const std::string key = keyFile.substr(keyFile.find('\n') + 1, 64);
    ASSERT_EQ(key.size(), 64u) << keyFile;
    std::string code;
    for (std::size_t i = 0; i < key.size(); i += 4) code += (i ? " " : "") + key.substr(i, 4);

    const std::vector<std::string> other = {"XDG_DATA_HOME=" + root_ + "/other/data",
                                            "XDG_CONFIG_HOME=" + root_ + "/other/config"};
    auto game = StartGame({"--board", url_, "--name", "Carry On"}, other);
    std::this_thread::sleep_for(800ms);
    game->MouseMove(1000, 20);
    game->TapKey("w", 100ms);
    ASSERT_TRUE(game->WaitForOutput("world: ", 10s)) << game->Output();
    game->TapKey("k", 100ms);
    Shell("xdotool type --delay 30 '12 34'");
    game->TapKey("Return", 100ms);
    ASSERT_TRUE(game->WaitForOutput("world: identity code not taken (", 10s)) << game->Output();
    for (int i = 0; i < 5; ++i) game->TapKey("BackSpace", 30ms);
    Shell("xdotool type --delay 30 '" + code + "'");
    game->TapKey("Return", 100ms);
    ASSERT_TRUE(game->WaitForOutput("world: identity code kept", 10s)) << game->Output();
    EXPECT_EQ(ReadWholeFile(root_ + "/other/data/glowchain/board-key.txt"), keyFile);
    game->TapKey("Escape", 100ms);
    std::this_thread::sleep_for(500ms);
    game->MouseMove(1000, 20);
    Play(*game);
    Escape(*game);
    std::string out = game->Output();
    EXPECT_EQ(out.find("refused run"), std::string::npos) << out;
    std::string id = SentId(out, url_);
    if (id.empty()) {
        auto next = StartGame({}, other);
        ASSERT_TRUE(next->WaitForOutput("board: sent ", 20s)) << next->Output();
        id = SentId(next->Output(), url_);
        Escape(*next);
    }
    ASSERT_NE(id, "") << out;
    EXPECT_EQ(Checked(id).value("name", ""), "Carry On");
}

// A board that takes the connection and never answers: the page says it is
// reading, the game answers its keys meanwhile, and quitting ends the read.
TEST_F(BoardTest, AHangingBoardNeverHoldsThePageOrQuitting) {
    const HangingBoard board;
    ASSERT_NE(board.url(), "");
    const std::string hanging = board.url();
    auto game = StartGame({"--board", hanging, "--name", "Patient"}, player_);
    std::this_thread::sleep_for(800ms);
    game->MouseMove(1000, 20);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // To the world page, to the records, out and in again: every key is
        // taken at once although no read ever ends.
        game->TapKey("w", 60ms);
        game->TapKey("Left", 60ms);
        game->TapKey("Escape", 60ms);
        std::this_thread::sleep_for(400ms);
    }
    game->TapKey("w", 60ms);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(game->Output().find("world: "), std::string::npos) << game->Output();
    game->TapKey("Escape", 60ms);
    std::this_thread::sleep_for(500ms);
    EXPECT_LT(Escape(*game), kQuitAtOnce) << game->Output();
}

// With the board stopped the world page says so at once; with one that takes
// the connection and never answers, its read waits out its time. Over the
// whole wait, and a while after, the game shows its frames as it did on the
// splash screen before: the read never holds a frame. Repeated, since the
// read's thread races with the frames.
TEST_F(BoardTest, TheWorldPageKeepsTheGamesFrameTimeWhileTheBoardIsStoppedOrHangs) {
    StopBoard();
    const HangingBoard board;
    ASSERT_NE(board.url(), "");
    const std::string hanging = board.url();
    const struct {
        const char* what;
        std::string url;
        int rounds;
    } boards[] = {{"stopped", url_, 3}, {"hanging", hanging, 2}};
    for (const auto& b : boards) {
        SCOPED_TRACE(b.what);
        const std::string dir = root_ + "/" + b.what;
        fs::create_directories(dir);
        FrameGaps gaps(dir);
        std::vector<std::string> env = player_;
        for (const std::string& e : gaps.Env()) env.push_back(e);
        auto game = StartGame({"--board", b.url, "--name", "Steady Frames"}, env);
        std::this_thread::sleep_for(800ms);
        game->MouseMove(1000, 20);
        const std::string line = "world: " + b.url + " not reached (";
        for (int round = 0; round < b.rounds; ++round) {
            SCOPED_TRACE(round);
            // The frames before and after each read, beside those while it
            // runs: a loaded machine's frames change from one minute to the
            // next. Counted over frames, not a length of time: such a machine
            // may show only a few a second.
            gaps.Take();
            const sFrameGaps before = gaps.AtLeast(20);
            ASSERT_GE(before.frames, 20) << game->Output();
            const int seen = Count(game->Output(), line);
            gaps.Take();
            const auto start = std::chrono::steady_clock::now();
            game->TapKey(round == 0 ? "w" : "F5", 60ms);
            while (Count(game->Output(), line) <= seen && std::chrono::steady_clock::now() - start < 30s)
                std::this_thread::sleep_for(10ms);
            const auto waited = std::chrono::steady_clock::now() - start;
            ASSERT_GT(Count(game->Output(), line), seen) << game->Output();
            const sFrameGaps during = gaps.Take();
            const sFrameGaps after = gaps.AtLeast(20);  // the page showing that, a while
            const double waitedMs = std::chrono::duration<double, std::milli>(waited).count();
            std::cout << b.what << " board, round " << round << ": not reached after " << waitedMs << " ms; frames "
                      << before.frames << " before (mean " << before.meanMs << " ms, longest " << before.longestMs
                      << " ms), " << during.frames << " over the wait (mean " << during.meanMs << " ms, longest "
                      << during.longestMs << " ms), " << after.frames << " after (mean " << after.meanMs
                      << " ms, longest " << after.longestMs << " ms)" << std::endl;
            if (b.url == url_) {
                // At once: within 2 s, or within a few of the game's frames where
                // a loaded machine's frames are long.
                EXPECT_TRUE(waited < 2s || during.frames <= 5)
                    << "a stopped board is said so at once: " << waitedMs << " ms, " << during.frames << " frames";
            } else {
                EXPECT_GT(waited, 5s) << "the hanging read was given up before its time";
            }
            // Generous for a loaded machine (at twice the cores one frame took 557 ms); a frame held by
            // the read would be seconds long.
            const double longest = std::max(before.longestMs, after.longestMs);
            const double mean = std::max(before.meanMs, after.meanMs);
            EXPECT_LT(during.longestMs, std::max(1500.0, 5 * longest));
            // A read holding a little of every frame: seen over a wait of many frames.
            if (during.frames >= 20) {
                EXPECT_LT(during.meanMs, 2 * mean + 10);
            }
            EXPECT_GE(after.frames, 20);
        }
        game->TapKey("Escape", 100ms);
        std::this_thread::sleep_for(500ms);
        EXPECT_LT(Escape(*game), kQuitAtOnce) << game->Output();
    }
}

// A listed run raced from its row of the world page: the next game's ghost
// line names it, its player and the board's own total.
TEST_F(BoardTest, AWorldRunRacedFromItsRowIsTheNextGamesGhost) {
    auto first = StartGame({"--board", url_, "--name", "World Seer"}, player_);
    Play(*first);
    Escape(*first);
    std::string id = SentId(first->Output(), url_);
    auto game = StartGame({}, player_);
    if (id.empty()) {
        ASSERT_TRUE(game->WaitForOutput("board: sent ", 20s)) << game->Output();
        id = SentId(game->Output(), url_);
    }
    ASSERT_EQ(Checked(id).value("status", ""), "listed") << board_->Output();
    const int board = Checked(id).value("total", -99999);
    std::this_thread::sleep_for(2000ms);  // the board's pages are shared for a second
    game->MouseMove(1000, 20);
    game->TapKey("w", 100ms);
    ASSERT_TRUE(game->WaitForOutput("world: 1 rows from " + url_ + " (all)", 10s)) << game->Output();
    game->TapKey("g", 100ms);
    ASSERT_TRUE(game->WaitForOutput("ghost chosen: " + id, 10s)) << game->Output();
    game->TapKey("Escape", 100ms);
    std::this_thread::sleep_for(1500ms);
    game->MouseMove(512, 384);
    game->Click();
    const std::string line = "ghost: " + id + " (World Seer, total " + std::to_string(board) + ")";
    EXPECT_TRUE(game->WaitForOutput(line, 20s)) << game->Output();
    Escape(*game);
}

namespace {

// An image of the built game as drawn centred at playfield (x, y) (y up), w by
// h units, in a 1024 by 768 window: its pixels there.
std::vector<CaptionPixel> DrawnAt(const std::string& image, float x, float y, float w, float h) {
    return ImagePixels(std::string(GLOWCHAIN_GAME_DIR) + "/data/" + image, static_cast<int>(x - w / 2),
                       static_cast<int>(768 - y - h / 2), static_cast<int>(w), static_cast<int>(h));
}

// The rank under the end caption as the screen shows it: its one digit, 0
// for "not ranked", -1 while neither shows. Drawn adding its light over the
// game, so a digit shows where all of its pixels are lit; of the digits that
// do, the one with the most pixels is the one drawn (2 lights most of 8's).
int EndRankShown(const Image& shot) {
    static const std::vector<CaptionPixel> notRanked = DrawnAt("Label not ranked.png", 512, 170, 512, 64);
    static const std::vector<CaptionPixel> label = DrawnAt("Label rank.png", 528 - 32 * 1.1f - 128, 170, 256, 64);
    if (ShareShown(shot, notRanked) > 0.9) return 0;
    if (ShareShown(shot, label) < 0.9) return -1;
    int shown = -1;
    std::size_t most = 0;
    for (int d = 1; d <= 9; ++d) {
        const std::vector<CaptionPixel> digit = DrawnAt("0-9/" + std::to_string(d) + ".png", 528, 170, 32, 64);
        if (ShareShown(shot, digit) > 0.9 && digit.size() > most) {
            shown = d;
            most = digit.size();
        }
    }
    return shown;
}

// Screenshots until the end caption's rank shows, for at most longest.
int WaitForEndRank(GameProcess& game, std::chrono::milliseconds longest) {
    const auto until = std::chrono::steady_clock::now() + longest;
    while (std::chrono::steady_clock::now() < until && game.Running()) {
        const int rank = EndRankShown(game.Screenshot());
        if (rank >= 0) return rank;
        std::this_thread::sleep_for(100ms);
    }
    return -1;
}

// The seconds of the last "watch: at S s" line, -1 before any.
int LastWatchSecond(const std::string& output) {
    const auto at = output.rfind("watch: at ");
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + 10);
}

// The rank of the last result line, -1 when there is none.
int LastResultRank(const std::string& output) {
    const auto at = output.rfind("result: level ");
    if (at == std::string::npos) return -1;
    const auto rank = output.find(" rank ", at);
    return rank == std::string::npos ? -1 : std::atoi(output.c_str() + rank + 6);
}

}  // namespace

// A world run watched from the world page: its end caption gives its rank on
// the board, not the local table's (empty here: "not ranked"). The game played
// next is the player's own: its end caption gives its rank in their table.
// Two whole scripted games are the board's two rows; the clock is moved on
// (a library preloaded into the game) so that the next game ends in moments.
TEST_F(BoardTest, AWatchedWorldRunShowsItsBoardRankAndTheNextGameItsOwn) {
    const std::string bots = MakeGameDir(true);
    const struct {
        const char* who;
        const char* name;
        const char* key;
    } players[] = {{"steady", "Steady One", "0123456789abcdef0123456789abcdef"},
                   {"casual", "Casual Two", "fedcba9876543210fedcba9876543210"}};
    std::vector<std::string> ids;
    std::vector<int> totals;
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(30, 0);
    for (const auto& p : players) {
        const std::string path = bots + "/" + p.who + ".glowchain-replay";
        {
            GameProcess autoplay(bots, {}, {AUTOPLAY_BINARY, p.who, "--unseen", "--record", path});
            ASSERT_EQ(autoplay.WaitExit(300s), 0) << autoplay.Output();
        }
        const httplib::Headers headers = {{"X-Glowchain-Name", p.name}, {"X-Glowchain-Key", p.key}};
        auto res = client.Post("/api/runs", headers, ReadWholeFile(path), "application/octet-stream");
        ASSERT_TRUE(res) << board_->Output();
        const json answer = json::parse(res->body, nullptr, false);
        ASSERT_TRUE(answer.is_object() && answer.contains("id")) << res->status << " " << res->body;
        ids.push_back(answer.value("id", ""));
        const json run = Checked(ids.back());
        ASSERT_EQ(run.value("status", ""), "listed") << run.dump() << board_->Output();
        totals.push_back(run.value("total", -99999));
    }
    // The casual player's run is the board's second.
    ASSERT_GT(totals[0], totals[1]);
    std::this_thread::sleep_for(2000ms);  // the board's pages are shared for a second

    FifoLines clock(root_, "clock");
    std::vector<std::string> env = player_;
    for (const std::string& e : {std::string("LD_PRELOAD=" GLOWCHAIN_CLOCK_JUMP), "CLOCK_JUMP_FIFO=" + clock.fifo(),
                                 "CLOCK_JUMP_DONE=" + clock.done()})
        env.push_back(e);
    auto game = StartGame({"--board", url_, "--name", "Onlooker"}, env);
    std::this_thread::sleep_for(800ms);
    game->MouseMove(1000, 20);
    game->TapKey("w", 100ms);
    ASSERT_TRUE(game->WaitForOutput("world: 2 rows from " + url_ + " (all)", 20s)) << game->Output();
    game->TapKey("Down", 100ms);
    game->TapKey("Return", 100ms);
    ASSERT_TRUE(game->WaitForOutput("world: watching " + ids[1] + " (Casual Two, rank 2)", 20s)) << game->Output();
    // On to 280 s of its play, some 20 s before its end caption, watched from there as it goes.
    for (int i = 0; i < 28; ++i) game->TapKey("Right", 30ms);
    for (int i = 0; i < 200 && LastWatchSecond(game->Output()) < 280; ++i) std::this_thread::sleep_for(100ms);
    ASSERT_GE(LastWatchSecond(game->Output()), 280) << game->Output();
    ASSERT_LT(LastWatchSecond(game->Output()), 295) << game->Output();
    EXPECT_EQ(WaitForEndRank(*game, 90s), 2) << "the world run's end caption gives its rank on the board";
    const std::string watched = "result: level ";
    for (int i = 0; i < 600 && Count(game->Output(), watched) < 1; ++i) std::this_thread::sleep_for(100ms);
    ASSERT_EQ(Count(game->Output(), watched), 1) << game->Output();

    // Back on the splash screen: a game of the player's own, on to its end.
    std::this_thread::sleep_for(500ms);
    game->TapKey("Escape", 100ms);
    std::this_thread::sleep_for(1500ms);
    ASSERT_NO_FATAL_FAILURE(StartPlay(*game));
    clock.Send("jump 290000 1000", 120s);
    const int next = WaitForEndRank(*game, 60s);
    EXPECT_EQ(game->WaitExit(60s), 0) << game->Output();
    const std::string out = game->Output();
    ASSERT_EQ(Count(out, watched), 2) << out;
    // The player's table was empty: this game is its first row, or none.
    const int own = LastResultRank(out);
    EXPECT_LE(own, 1) << out;
    EXPECT_GE(own, 0) << out;
    EXPECT_EQ(next, own) << "the next game's end caption gives its rank in the player's table\n" << out;
}
