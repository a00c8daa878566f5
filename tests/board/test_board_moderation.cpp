// Moderation on the real board: a hidden name or run leaves every read, the
// around and period reads too, and comes back when shown again.
#include <sstream>

#include "tests/board/board_fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs a real board and the admin command side by side on one store, and checks that what the
// command hides is gone from the board's reads. The first test sends runs over HTTP, lets a worker
// check them, then hides, shows and forgets in turn; its last step compares the admin log with
// that whole sequence, so a step added or moved changes the expected log too. The second places
// finished rows straight into the store under a fixed clock, so that totals and ranks are known
// beforehand. After a change, both wait a little over a second before reading pages that the board
// may still hold.
TEST_P(BoardTest, AHiddenNameOrRunLeavesEveryReadAndComesBack) {
    Board board(database_, {"--workers", "1", "--runs-per-minute", "1000"});
    const std::string annId = IdOf(board.Send(Game().bytes, "Ann", kKeyA));
    const std::string bobId = IdOf(board.Send(EndedAt(Game().bytes, 150), "Bob", kKeyB));
    ASSERT_EQ(board.WaitChecked(annId)["status"], "listed") << board.Output();
    ASSERT_EQ(board.WaitChecked(bobId)["status"], "listed") << board.Output();
    using tRanks = std::vector<std::pair<std::string, int>>;
    const tRanks both = {{"Ann", 1}, {"Bob", 2}};
    EXPECT_EQ(Ranks(board.Settled("/api/board", 2)), both);

    // Status 2 is for arguments the command does not take, 1 for a well-formed command that finds
    // nothing to act on. The last row cuts the seven characters of "sqlite:" to get the store's
    // own path; on PostgreSQL a backup ends with 2 whatever the path.
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
    } bad[] = {
        {"no reason", {"hide-name", "Ann"}, 2},
        {"a reason with a line break", {"hide-name", "Ann", "--reason", "a\nb"}, 2},
        {"not a name", {"hide-name", "<b>", "--reason", "x"}, 2},
        {"not a run id", {"hide-run", "../x", "--reason", "x"}, 2},
        {"no such run", {"hide-run", "0123456789abcdef", "--reason", "x"}, 1},
        {"not hidden", {"show-name", "Ann"}, 1},
        {"no key holds it", {"forget-key", "Nobody"}, 1},
        {"unknown", {"hide-everything"}, 2},
        {"backup of PostgreSQL", {"backup", TempDir() + "/pg.db"}, Postgres(GetParam()) ? 2 : 0},
        {"backup over the store itself", {"backup", database_.substr(7)}, 2},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Admin(database_, c.args).status, c.status);
    }

    // Hidden while the board serves: gone from every read within the page cache's second.
    const sAdmin hide = Admin(database_, {"hide-name", "ann", "--reason", "offensive name"});
    ASSERT_EQ(hide.status, 0) << hide.output;
    // Pages are shared for up to a second, so a shorter pause could still read the board as it was
    // before the hide.
    std::this_thread::sleep_for(1100ms);
    EXPECT_EQ(Ranks(board.Get("/api/board")), (tRanks{{"Bob", 1}})) << "the ranks close up";
    EXPECT_EQ(board.Get("/api/runs?name=Ann")["runs"].size(), 0u);
    board.Get("/api/runs/" + annId, 404);
    EXPECT_EQ(board.Client().Get(("/api/runs/" + annId + "/replay").c_str())->status, 404);
    // Bob moves from rank 2 to 1 on the run's own read as well, so hidden names are left out of
    // the count there too.
    EXPECT_EQ(board.Get("/api/runs/" + bobId)["rank"], 1);
    auto page = board.Client().Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body.find("Ann"), std::string::npos);
    EXPECT_NE(page->body.find("Bob"), std::string::npos);
    // Its key still holds the name: a new run is taken, and stays hidden.
    const std::string annLater = IdOf(board.Send(EndedAt(Game().bytes, 200), "Ann", kKeyA));
    // Its check is awaited only after the name is shown again, because reading a hidden name's run
    // answers 404.
    ASSERT_NE(annLater, "");
    EXPECT_EQ(Admin(database_, {"hide-name", "Ann", "--reason", "again"}).status, 0) << "already hidden";
    const sAdmin listed = Admin(database_, {"list-hidden"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.output.find("name\tann\t"), std::string::npos) << listed.output;
    // The first reason stands: hiding the name a second time succeeded but did not replace it with
    // "again".
    EXPECT_NE(listed.output.find("\toffensive name"), std::string::npos) << listed.output;

    ASSERT_EQ(Admin(database_, {"show-name", "Ann"}).status, 0);
    std::this_thread::sleep_for(1100ms);
    EXPECT_EQ(Ranks(board.Get("/api/board")), both);
    // Two runs: the first one, and the one sent while the name was hidden.
    EXPECT_EQ(board.Get("/api/runs?name=Ann")["runs"].size(), 2u);
    EXPECT_EQ(board.Client().Get(("/api/runs/" + annId + "/replay").c_str())->body, Game().bytes);

    // One run hidden: the name's next best takes its place.
    ASSERT_EQ(board.WaitChecked(annLater)["status"], "listed");
    ASSERT_EQ(Admin(database_, {"hide-run", annId, "--reason", "cheating suspected"}).status, 0);
    std::this_thread::sleep_for(1100ms);
    const json top = board.Get("/api/board");
    ASSERT_EQ(top["runs"].size(), 2u) << top.dump();
    // Which of the two names now leads depends on the totals of games ended at frames 200 and 150,
    // so Ann's row is looked up instead of assumed.
    const bool annFirst = top["runs"][0]["name"] == "Ann";
    EXPECT_EQ(top["runs"][annFirst ? 0 : 1]["id"], annLater);
    board.Get("/api/runs/" + annId, 404);
    EXPECT_EQ(board.Get("/api/runs?name=Ann")["runs"].size(), 1u);
    ASSERT_EQ(Admin(database_, {"show-run", annId}).status, 0);
    // This same read answered 404 just before the run was shown, and there is no pause here, so an
    // answer kept from then would fail.
    board.Get("/api/runs/" + annId);

    // A forgotten key: the name goes to the next key that sends under it.
    const std::string keyC = std::string(32, 'c');
    // Bob is still bound to kKeyB, so another key gets 409. After forget-key the same bytes are
    // taken from keyC, and then it is kKeyB that gets 409.
    EXPECT_EQ(board.Send(EndedAt(Game().bytes, 210), "Bob", keyC)->status, 409);
    ASSERT_EQ(Admin(database_, {"forget-key", "Bob", "--reason", "lost key"}).status, 0);
    EXPECT_EQ(board.Send(EndedAt(Game().bytes, 210), "Bob", keyC)->status, 202);
    EXPECT_EQ(board.Send(EndedAt(Game().bytes, 220), "Bob", kKeyB)->status, 409);

    const sAdmin log = Admin(database_, {"log"});
    ASSERT_EQ(log.status, 0);
    std::vector<std::string> actions;
    std::istringstream lines(log.output);
    for (std::string line; std::getline(lines, line);) {
        // The time before the first tab differs at each run of the test, so only its length is
        // checked and the rest is compared. Without a tab, a is npos and a + 1 wraps to 0: the
        // whole line is kept and both checks fail.
        const std::size_t a = line.find('\t');
        actions.push_back(line.substr(a + 1));
        EXPECT_EQ(line.substr(0, a).size(), 20u) << line;  // the time
    }
    // Oldest first, with names as they were typed. Commands that failed, the repeated hide and the
    // backup leave no line; a missing reason leaves an empty last field.
    const std::vector<std::string> expected = {"hide-name\tann\toffensive name", "show-name\tAnn\t",
                                               "hide-run\t" + annId + "\tcheating suspected", "show-run\t" + annId + "\t",
                                               "forget-key\tBob\tlost key"};
    EXPECT_EQ(actions, expected) << log.output;
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}


TEST_P(BoardTest, AroundAndThePeriodsLeaveHiddenNamesAndRuns) {
    // The board's clock at a Wednesday noon: an hour ago is today, whatever the hour.
    const std::int64_t now = kWednesdayNoon;
    const std::int64_t hourAgo = now - 3600;
    // No workers are needed, as Place stores runs that count as listed already.
    Board board(database_, {"--workers", "0"}, "127.0.0.1", ClockAt(now));
    // P100 to P111, 1000 down to 890, this hour; Me: 5000 long ago, 905 today.
    std::vector<sPlaced> runs;
    for (int i = 0; i < 12; ++i) runs.push_back({"P" + std::to_string(100 + i), 1000 - 10 * i, hourAgo});
    runs.push_back({"Me", 5000, 1000000});
    runs.push_back({"Me", 905, now});
    const std::vector<std::string> ids = Place(database_, runs);
    ASSERT_EQ(Admin(database_, {"hide-name", "p109", "--reason", "offensive name"}).status, 0);
    // ids follows the order of runs: 0 to 11 are P100 to P111, so 12 is Me's 5000.
    ASSERT_EQ(Admin(database_, {"hide-run", ids[12], "--reason", "cheating suspected"}).status, 0);
    std::this_thread::sleep_for(1100ms);  // pages read before are shared for a second

    // Me's 5000 is hidden: its best is 905 in every period; P109 is on no board.
    const std::vector<std::string> window = {"P107#8", "P108#9", "Me#10", "P110#11", "P111#12"};
    const struct {
        const char* query;
        std::vector<std::string> names;
        json rank;
    } cases[] = {
        {"around=Me", window, 10},
        {"around=Me&period=week", window, 10},
        {"around=Me&period=day", window, 10},
        {"around=P109", {}, nullptr},
        {"around=P109&period=week", {}, nullptr},
        {"around=P109&period=day", {}, nullptr},
        {"around=P110&period=day", {"P108#9", "Me#10", "P110#11", "P111#12"}, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const json page = board.Get(std::string("/api/board?") + c.query);
        EXPECT_EQ(Names(page), c.names) << page.dump();
        EXPECT_EQ(page["rank"], c.rank);
    }
    for (const char* period : {"all", "week", "day"}) {
        SCOPED_TRACE(period);
        const json page = board.Get(std::string("/api/board?limit=100&period=") + period);
        // Thirteen names were placed and one is hidden, which leaves twelve.
        ASSERT_EQ(page["runs"].size(), 12u) << page.dump();
        for (const json& r : page["runs"]) {
            EXPECT_NE(r["name"], "P109");
            EXPECT_NE(r["total"], 5000);
        }
        // The offset must skip nine visible names; if it counted P109, the row found would be
        // another.
        EXPECT_EQ(Names(board.Get(std::string("/api/board?limit=1&offset=9&period=") + period)),
                  std::vector<std::string>{"Me#10"});
    }
}

}  // namespace
