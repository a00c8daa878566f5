// Whose play a run is: near-copies of a listed run refused whatever was done
// to them, honest games of many players all listed, the first received owning
// its play whichever check ends first, and nobody taking a pending run.
#include <memory>
#include <algorithm>

#include "board/copies.h"
#include "board/queue.h"
#include "tests/board/board_fixture.h"
#include "tools/fixtures/copy_kinds.h"

namespace {

// The kinds the rule refuses in every case measured (bench/copy_figures);
// the others, which send the world elsewhere, are refused while it stays
// near and otherwise keep what their own world scored (docs/board-trust.md).
const char* const kAlwaysRefused[] = {
    "re-encoded",
    "digests stripped",
    "inputs the world does not read changed on every other frame",
    "cut to two thirds",
    "cut to a third",
    "the pointer moved on a few frames, button up",
    "the pointer moved half a pixel on every frame, button up",
    "a millisecond moved between frames at a few places",
};

std::string KeyOf(int n) {
    char key[40];
    std::snprintf(key, sizeof key, "%032x", 0x5eed0000 + n);
    return key;
}

const sCopyKind& Kind(const std::string& what) {
    for (const sCopyKind& k : CopyKinds())
        if (what == k.what) return k;
    ADD_FAILURE() << "no copy kind " << what;
    return CopyKinds().front();
}

// The same copy, its parts from two copies of the run: the first half of
// one file's frames and the rest of another's.
std::string SplicedFromTwoCopies(const std::string& bytes) {
    const std::string a = Kind("re-encoded").make(bytes, "");
    const std::string b = Kind("inputs the world does not read changed on every other frame").make(bytes, "");
    sReplay first = Decode(a), second = Decode(b);
    cReplayFrameReader ra(first.frames), rb(second.frames);
    cReplayFrameWriter out;
    sReplayFrame fa, fb;
    for (std::uint32_t i = 0; ra.Next(fa) && rb.Next(fb); ++i) out.Add(i < first.frameCount / 2 ? fa : fb);
    first.frames = out.Bytes();
    first.frameCount = out.Count();
    return EncodeReplay(first);
}

TEST_P(BoardTest, NearCopiesOfAListedRunAreRefusedAndItsOwnerGetsItsRunBack) {
    Board board(database_, {"--workers", "2", "--runs-per-minute", "1000"});
    const std::string& bytes = LongGame().bytes;
    const std::string id = IdOf(board.Send(bytes, "Ann", kKeyA));
    ASSERT_NE(id, "");
    const json listed = board.WaitChecked(id);
    ASSERT_EQ(listed["status"], "listed") << board.Output();
    ASSERT_GE(listed.value("total", 0L), kCopyFloor);

    // Unchanged: known by its bytes at once.
    auto same = board.Send(bytes, "Bob", kKeyB);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->status, 409);
    EXPECT_EQ(json::parse(same->body, nullptr, false).value("refusal", ""), "another-player") << same->body;

    std::vector<std::pair<std::string, std::string>> copies;
    for (const char* what : kAlwaysRefused) copies.emplace_back(what, Kind(what).make(bytes, Game().bytes));
    copies.emplace_back("spliced from two copies", SplicedFromTwoCopies(bytes));
    std::vector<std::pair<std::string, std::string>> sent;  // what, id
    for (std::size_t i = 0; i < copies.size(); ++i) {
        ASSERT_NE(copies[i].second, bytes) << copies[i].first;
        // Each thief a key and a name of its own.
        const std::string other = IdOf(board.Send(copies[i].second, "Thief " + std::to_string(i), KeyOf(int(i))));
        ASSERT_NE(other, "") << copies[i].first;
        sent.emplace_back(copies[i].first, other);
    }
    for (const auto& s : sent) {
        const json run = board.WaitChecked(s.second);
        EXPECT_EQ(run["status"], "refused") << s.first << ": " << run.dump();
        EXPECT_EQ(run.value("refusal", ""), "another-player") << s.first;
    }
    // The owner sending it again, otherwise encoded or cut: the run already
    // listed, under its own id.
    const std::uint32_t frames = Decode(bytes).frameCount;
    for (const std::string& body :
         {Kind("re-encoded").make(EndedAt(bytes, frames - 31), ""), EndedAt(bytes, frames * 3 / 4)}) {
        auto res = board.Send(body, "Ann", kKeyA);
        const std::string again = IdOf(res);
        ASSERT_NE(again, "") << (res ? res->body : "");
        const json mine = board.WaitChecked(again);
        EXPECT_EQ(mine["id"], id) << mine.dump();
        EXPECT_EQ(mine["status"], "listed");
    }
    const json page = board.Settled("/api/board", 1);
    ASSERT_EQ(page["runs"].size(), 1u) << page.dump();
    EXPECT_EQ(page["runs"][0]["name"], "Ann");
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

// The scripted players' games, made unseen (as the check plays them) in a
// game folder of the test's own, four at a time.
std::vector<std::string> HonestReplays(int count) {
    const std::string dir = MakeGameDir(true);
    const auto games = HonestGames(count, TempDir());
    std::vector<std::string> bytes;
    for (std::size_t at = 0; at < games.size(); at += 4) {
        std::vector<std::unique_ptr<GameProcess>> running;
        for (std::size_t i = at; i < games.size() && i < at + 4; ++i) {
            std::vector<std::string> command = {AUTOPLAY_BINARY};
            command.insert(command.end(), games[i].begin(), games[i].end());
            running.push_back(std::make_unique<GameProcess>(dir, std::vector<std::string>{}, command));
        }
        for (auto& p : running) EXPECT_EQ(p->WaitExit(120s), 0) << p->Output();
        for (std::size_t i = at; i < games.size() && i < at + 4; ++i) bytes.push_back(ReadWholeFile(games[i].back()));
    }
    return bytes;
}

TEST_P(BoardTest, HonestGamesOfManyPlayersAreAllListed) {
    // More than 200 of them above the floor, the first dozen on one start.
    std::vector<std::string> games = HonestReplays(320);
    // And a real game, played through the drawn frame. (LongGame is the
    // steady player's first game on the first start again: one play.)
    games.push_back(Game().bytes);
    Board board(database_, {"--workers", "4", "--runs-per-minute", "100000"});
    std::vector<std::string> ids;
    std::size_t settled = 0;
    int above = 0;
    for (std::size_t i = 0; i < games.size(); ++i) {
        ASSERT_FALSE(games[i].empty()) << i;
        // Within the address's pending runs.
        while (ids.size() - settled >= static_cast<std::size_t>(kPendingPerAddress) - 2) {
            const json run = board.WaitChecked(ids[settled]);
            ASSERT_EQ(run["status"], "listed") << "game " << settled << ": " << run.dump();
            above += run.value("total", 0L) >= kCopyFloor;
            ++settled;
        }
        ids.push_back(IdOf(board.Send(games[i], "Player " + std::to_string(i), KeyOf(1000 + int(i)))));
        ASSERT_NE(ids.back(), "") << i;
    }
    for (; settled < ids.size(); ++settled) {
        const json run = board.WaitChecked(ids[settled]);
        ASSERT_EQ(run["status"], "listed") << "game " << settled << ": " << run.dump();
        above += run.value("total", 0L) >= kCopyFloor;
    }
    EXPECT_GE(above, 200);
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

TEST_P(BoardTest, TheFirstReceivedOwnsItsPlayWhicheverCheckEndsFirstAndAPendingRunIsNobodys) {
    const std::string& bytes = LongGame().bytes;
    const std::string copy = Kind("digests stripped").make(bytes, "");
    ASSERT_LT(copy.size(), bytes.size());
    std::string owner, thief;
    {
        // Nothing checks here: both wait, the owner's received first.
        Board board(database_, {"--workers", "0", "--runs-per-minute", "1000"});
        owner = IdOf(board.Send(bytes, "Ann", kKeyA));
        thief = IdOf(board.Send(copy, "Bob", kKeyB));
        ASSERT_NE(owner, "");
        ASSERT_NE(thief, "");
        // A pending run's bytes go to no one, nor does the page lead to them.
        for (const std::string& id : {owner, thief}) {
            auto replay = board.Client().Get(("/api/runs/" + id + "/replay").c_str());
            ASSERT_TRUE(replay);
            EXPECT_EQ(replay->status, 404) << replay->body;
        }
        const json mine = board.Get("/api/runs?name=Ann");
        ASSERT_EQ(mine["runs"].size(), 1u);
        EXPECT_EQ(mine["runs"][0]["status"], "pending");
        auto page = board.Client().Get("/?name=Ann");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->body.find("/replay"), std::string::npos) << page->body;
        EXPECT_EQ(page->body.find("watch="), std::string::npos);
        EXPECT_EQ(board.Stop(), 0);
    }
    // The owner's check takes seconds longer than the thief's: the copy is
    // listed first, and refused once the owner's run is.
    const std::string checker = HelperChecker(
        "copies-check", "delay-over " + std::to_string(copy.size()) + " 4 " + GLOWCHAIN_BINARY);
    std::vector<std::string> options = {"--workers", "2", "--runs-per-minute", "1000", "--checker", checker};
    for (const std::string& o : HelperCheckerReads()) options.push_back(o);
    Board board(database_, options);
    ASSERT_EQ(board.WaitChecked(thief)["status"], "listed") << board.Output();
    EXPECT_EQ(board.Get("/api/runs/" + owner)["status"], "pending");
    const json mine = board.WaitChecked(owner);
    EXPECT_EQ(mine["status"], "listed") << mine.dump();
    const json theirs = board.Get("/api/runs/" + thief);
    EXPECT_EQ(theirs["status"], "refused") << theirs.dump();
    EXPECT_EQ(theirs.value("refusal", ""), "another-player");
    const json page = board.Settled("/api/board", 1);
    ASSERT_EQ(page["runs"].size(), 1u) << page.dump();
    EXPECT_EQ(page["runs"][0]["id"], owner);
    auto replay = board.Client().Get(("/api/runs/" + owner + "/replay").c_str());
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->status, 200);
    EXPECT_EQ(replay->body, bytes);
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

// A day's run gives every player one start: two players of it, playing
// their own way, are both listed; one of their runs sent again under a
// third key is not.
TEST_P(BoardTest, PlayersOfOneDaysStartAreAllListedAndACopyOfOneIsNot) {
    // A Friday, 2026-12-18 10:00 UTC.
    const std::int64_t friday = 1797588000;
    auto starts = std::make_unique<Board>(database_, std::vector<std::string>{"--workers", "0"}, "127.0.0.1",
                                          ClockAt(friday));
    const std::string keyC = "c0c0c0c0" + kKeyA.substr(8);
    std::vector<std::string> tokens;
    std::string start;
    for (const auto& who : {std::make_pair("Ann", kKeyA), std::make_pair("Bob", kKeyB), std::make_pair("Cy", keyC)}) {
        httplib::Headers headers = {{"X-Glowchain-Name", who.first}, {"X-Glowchain-Key", who.second}};
        auto res = starts->Client().Post("/api/daily/start", headers, "", "application/octet-stream");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        const json answer = json::parse(res->body);
        tokens.push_back(answer["token"]);
        start = answer["start"];
    }
    // The steady player at two paces, from the day's start.
    const std::string dir = MakeGameDir(true);
    std::vector<std::string> runs;
    for (const char* frameMs : {"16", "20"}) {
        const std::string path = dir + "/daily-" + frameMs;
        GameProcess autoplay(dir, {}, {AUTOPLAY_BINARY, "steady", "--unseen", "--frame-ms", frameMs, "--seconds", "90",
                                       "--start", start, "--record", path});
        ASSERT_EQ(autoplay.WaitExit(120s), 0) << autoplay.Output();
        runs.push_back(ReadWholeFile(path));
    }
    // The unseen bot plays in no time: the runs reach a board whose clock has moved on from their
    // starts by as long as they played, as live runs do.
    starts.reset();
    Board board(database_, {"--workers", "2", "--runs-per-minute", "1000"}, "127.0.0.1",
                ClockAt(friday + PlaySeconds(runs[0]) + 1));
    auto send = [&](const std::string& bytes, const std::string& name, const std::string& key, const std::string& token) {
        httplib::Headers headers = {{"X-Glowchain-Name", name}, {"X-Glowchain-Key", key}, {"X-Glowchain-Start", token}};
        return IdOf(board.Client().Post("/api/runs", headers, bytes, "application/octet-stream"));
    };
    const std::string ann = send(runs[0], "Ann", kKeyA, tokens[0]);
    const std::string bob = send(runs[1], "Bob", kKeyB, tokens[1]);
    ASSERT_NE(ann, "");
    ASSERT_NE(bob, "");
    for (const std::string& id : {ann, bob}) {
        const json run = board.WaitChecked(id);
        EXPECT_EQ(run["status"], "listed") << run.dump();
        EXPECT_GE(run.value("total", 0L), kCopyFloor);
    }
    const std::string cy = send(Kind("digests stripped").make(runs[0], ""), "Cy", keyC, tokens[2]);
    ASSERT_NE(cy, "");
    const json copy = board.WaitChecked(cy);
    EXPECT_EQ(copy["status"], "refused") << copy.dump();
    EXPECT_EQ(copy.value("refusal", ""), "another-player");
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

// Two checking machines on one PostgreSQL, each with two workers, taking the
// runs and their copies side by side: each play is listed once, as its first
// received run. (The store's lock keeps two checks that end in the same
// moment apart; this does not make them end in the same moment.)
TEST_P(BoardTest, CopiesCheckedBesideTheirOriginalsOnTwoMachinesAreRefused) {
    if (!Postgres(GetParam())) GTEST_SKIP() << "one process checks on SQLite";
    std::vector<std::string> victims = HonestReplays(8);
    std::vector<std::pair<std::string, std::string>> pairs;  // the first received, its copy
    {
        Board board(database_, {"--workers", "0", "--runs-per-minute", "1000"});
        for (std::size_t i = 0; i < victims.size(); ++i) {
            const std::string first = IdOf(board.Send(victims[i], "Owner " + std::to_string(i), KeyOf(2000 + int(i))));
            const std::string copy = IdOf(board.Send(Kind("digests stripped").make(victims[i], ""),
                                                     "Copier " + std::to_string(i), KeyOf(3000 + int(i))));
            ASSERT_NE(first, "");
            ASSERT_NE(copy, "");
            pairs.emplace_back(first, copy);
        }
        EXPECT_EQ(board.Stop(), 0);
    }
    const std::vector<std::string> worker = {BOARD_BINARY, "--worker-only", "--workers", "2", "--database",
                                             database_, "--game", GLOWCHAIN_GAME_DIR, "--checker", GLOWCHAIN_BINARY};
    GameProcess a(TempDir(), {}, worker);
    GameProcess b(TempDir(), {}, worker);
    Board board(database_, {"--workers", "0", "--runs-per-minute", "1000"});
    for (const auto& p : pairs) {
        const json first = board.WaitChecked(p.first);
        const json copy = board.WaitChecked(p.second);
        if (first.value("total", 0L) < kCopyFloor) continue;  // exempt: both listed
        EXPECT_EQ(first["status"], "listed") << first.dump() << a.Output() << b.Output();
        EXPECT_EQ(copy["status"], "refused") << copy.dump();
        EXPECT_EQ(copy.value("refusal", ""), "another-player");
    }
    kill(a.pid(), SIGTERM);
    kill(b.pid(), SIGTERM);
    EXPECT_EQ(a.WaitExit(60s), 0) << a.Output();
    EXPECT_EQ(b.WaitExit(60s), 0) << b.Output();
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

}  // namespace
