// The board's reads for players: the window around a name and the periods
// by the board's UTC clock, and the HTML pages built on them.
#include <set>

#include "board/dates.h"
#include "board/request.h"
#include "tests/board/board_fixture.h"

namespace fs = std::filesystem;

namespace {

TEST_P(BoardTest, AroundANameAndThePeriodsByTheBoardsUtcClock) {
    // The board's clock on a Wednesday at noon: whatever the day and hour the
    // test runs, today and this week start apart and nowhere near now.
    const std::int64_t now = kWednesdayNoon;
    const std::int64_t dayStart = now - 12 * 3600;
    const std::int64_t weekStart = dayStart - 2 * 86400;
    Board board(database_, {"--workers", "0"}, "127.0.0.1", ClockAt(now));
    // 30 other players, 1000 down to 710, sent today.
    std::vector<sPlaced> runs;
    for (int i = 0; i < 30; ++i) runs.push_back({"P" + std::to_string(100 + i), 1000 - 10 * i, dayStart});
    // Me: best all time long ago; this week's best 905 (between P109 and P110);
    // higher runs still pending or refused do not count.
    runs.push_back({"Me", 5000, 1000000});
    runs.push_back({"Me", 905, weekStart});
    runs.push_back({"Me", 600, now});
    runs.push_back({"Me", 9000, now, "pending"});
    runs.push_back({"Me", 8000, now, "refused"});
    // At the edges of the periods.
    runs.push_back({"EdgeDay", 10, dayStart});
    runs.push_back({"BeforeDay", 9, dayStart - 1});
    runs.push_back({"EdgeWeek", 8, weekStart});
    runs.push_back({"BeforeWeek", 7, weekStart - 1});
    Place(database_, runs);
    std::this_thread::sleep_for(1100ms);  // pages read before are shared for a second

    const struct {
        const char* query;
        std::vector<std::string> names;
        json rank;
    } cases[] = {
        {"around=Me", {"Me#1", "P100#2", "P101#3"}, 1},
        {"around=me&period=all", {"Me#1", "P100#2", "P101#3"}, 1},
        {"around=Me&period=week", {"P108#9", "P109#10", "Me#11", "P110#12", "P111#13"}, 11},
        {"around=P%20100", {}, nullptr},
        {"around=P128&period=day", {"P126#27", "P127#28", "P128#29", "P129#30", "Me#31"}, 29},
        {"around=P101&period=day", {"P100#1", "P101#2", "P102#3", "P103#4"}, 2},
        {"around=Nobody", {}, nullptr},
        {"around=BeforeWeek&period=week", {}, nullptr},
        {"around=BeforeWeek&period=all", {"BeforeDay#33", "EdgeWeek#34", "BeforeWeek#35"}, 35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const json page = board.Get(std::string("/api/board?") + c.query);
        EXPECT_EQ(Names(page), c.names) << page.dump();
        EXPECT_EQ(page["rank"], c.rank);
    }
    // Today: Me's 600 sent now; the week's runs: Me's 905, the edges from Monday.
    const json day = board.Get("/api/board?period=day&limit=100");
    EXPECT_EQ(day["period"], "day");
    EXPECT_EQ(day["since"], UtcDate(dayStart));
    std::set<std::string> dayNames, weekNames, allNames;
    for (const json& r : day["runs"]) dayNames.insert(r["name"]);
    const json week = board.Get("/api/board?period=week&limit=100"), all = board.Get("/api/board?limit=100");
    for (const json& r : week["runs"]) weekNames.insert(r["name"]);
    for (const json& r : all["runs"]) allNames.insert(r["name"]);
    EXPECT_TRUE(dayNames.count("EdgeDay") && !dayNames.count("BeforeDay"));
    EXPECT_TRUE(weekNames.count("EdgeWeek") && !weekNames.count("BeforeWeek"));
    EXPECT_EQ(weekNames.count("BeforeDay"), 1u);
    EXPECT_TRUE(allNames.count("BeforeWeek"));
    EXPECT_EQ(dayNames.size(), 32u);
    EXPECT_EQ(allNames.size(), 35u);
    const json dayTop = board.Get("/api/board?period=day&limit=2");
    EXPECT_EQ(Names(dayTop), (std::vector<std::string>{"P100#1", "P101#2"}));
    EXPECT_EQ(Names(board.Get("/api/board?period=day&limit=1&offset=30")), std::vector<std::string>{"Me#31"});

    for (const char* bad : {"period=month", "period=", "period=DAY", "around=", "around=%3Cb%3E",
                            "around=" "aaaaaaaaaaaaaaaaaaaaaaaaa"}) {
        SCOPED_TRACE(bad);
        const json error = board.Get(std::string("/api/board?") + bad, 400);
        EXPECT_TRUE(error.is_object() && error["error"].is_string());
    }
    // On a Monday, just after midnight, today and this week are one: a run of
    // Sunday's last second is in neither.
    const std::int64_t monday = weekStart + 7 * 86400;
    Place(database_, {{"OnMonday", 3, monday}, {"OnSunday", 2, monday - 1}});
    Board mondayBoard(database_, {"--workers", "0"}, "127.0.0.1", ClockAt(monday + 30));
    for (const char* period : {"day", "week"}) {
        SCOPED_TRACE(period);
        const json page = mondayBoard.Get(std::string("/api/board?limit=100&period=") + period);
        EXPECT_EQ(Names(page), std::vector<std::string>{"OnMonday#1"}) << page.dump();
        EXPECT_EQ(page["since"], UtcDate(monday));
    }
}

}  // namespace
