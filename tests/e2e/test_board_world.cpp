// The world page of the records against a real world board: its reads and
// periods, a world run watched, the name and the identity code typed in the
// game, and a board that is stopped or hangs holding nothing of the game.
#include "tests/e2e/board_fixture.h"
#include "render/glyph_text.h"
#include "tests/support/fifo_lines.h"
#include "tests/support/frame_gaps.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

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
    EXPECT_LT(Escape(*game), 1500ms) << game->Output();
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
        gaps.Take();
        // Counted over frames, not a length of time: a loaded machine may show
        // only a few a second.
        const sFrameGaps before = gaps.AtLeast(20);
        ASSERT_GE(before.frames, 20) << game->Output();
        const std::string line = "world: " + b.url + " not reached (";
        for (int round = 0; round < b.rounds; ++round) {
            SCOPED_TRACE(round);
            const int seen = Count(game->Output(), line);
            gaps.Take();
            const auto start = std::chrono::steady_clock::now();
            game->TapKey(round == 0 ? "w" : "F5", 60ms);
            while (Count(game->Output(), line) <= seen && std::chrono::steady_clock::now() - start < 30s)
                std::this_thread::sleep_for(10ms);
            const auto waited = std::chrono::steady_clock::now() - start;
            ASSERT_GT(Count(game->Output(), line), seen) << game->Output();
            sFrameGaps during = gaps.Take();
            const long framesWaited = during.frames;
            during += gaps.AtLeast(20);  // the page showing that, a while
            const double waitedMs = std::chrono::duration<double, std::milli>(waited).count();
            std::cout << b.what << " board, round " << round << ": not reached after " << waitedMs << " ms ("
                      << framesWaited << " frames); frames " << before.frames << " before (mean " << before.meanMs
                      << " ms, longest " << before.longestMs << " ms), " << during.frames
                      << " over the wait and after (mean " << during.meanMs << " ms, longest " << during.longestMs
                      << " ms)" << std::endl;
            if (b.url == url_) {
                // At once: within 2 s, or within a few of the game's frames where
                // a loaded machine's frames are long.
                EXPECT_TRUE(waited < 2s || framesWaited <= 5)
                    << "a stopped board is said so at once: " << waitedMs << " ms, " << framesWaited << " frames";
            } else {
                EXPECT_GT(waited, 5s) << "the hanging read was given up before its time";
            }
            // Generous for a loaded machine (at twice the cores one frame took 557 ms); a frame held by
            // the read would be seconds long.
            EXPECT_LT(during.longestMs, std::max(1500.0, 5 * before.longestMs));
            EXPECT_LT(during.meanMs, 2 * before.meanMs + 10);
            EXPECT_GE(during.frames, 20);
        }
        game->TapKey("Escape", 100ms);
        std::this_thread::sleep_for(500ms);
        EXPECT_LT(Escape(*game), 1500ms) << game->Output();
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
