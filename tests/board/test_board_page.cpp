// The board's HTML pages from the real board: pages of fifty names, a name's
// own page with every run and its state, the three periods, the way to play,
// and query values that no page takes.
#include <regex>

#include "tests/board/board_fixture.h"
#include "tests/board/board_pages.h"

namespace fs = std::filesystem;

namespace {

// Each row's first cell, in order: the ranks of a board page, the dates of a name's page.
std::vector<std::string> FirstCells(const std::string& html) {
    std::vector<std::string> cells;
    static const std::regex row(R"(<tr><td[^>]*>(.*?)</td>)");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), row); it != std::sregex_iterator(); ++it)
        cells.push_back((*it)[1]);
    return cells;
}

std::vector<std::string> Ranks(int from, int to) {
    std::vector<std::string> ranks;
    for (int r = from; r <= to; ++r) ranks.push_back(std::to_string(r));
    return ranks;
}

TEST_P(BoardTest, TheBoardPageGoesByPagesOfFiftyNamesInEachPeriod) {
    const std::int64_t now = kWednesdayNoon, dayStart = now - 12 * 3600, weekStart = dayStart - 2 * 86400;
    // 120 names: the first 60 sent today, the next 30 on Monday, the rest long ago.
    std::vector<sPlaced> runs;
    for (int i = 0; i < 120; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "P%03d", i);
        runs.push_back({name, 5000 - i, i < 60 ? dayStart + 60 : i < 90 ? weekStart : 1000000});
    }
    Board board(database_, {"--workers", "0"}, "127.0.0.1", ClockAt(now));
    Place(database_, runs);
    const struct {
        const char* path;
        std::vector<std::string> ranks;
        const char* previous;  // the links' targets as the page writes them, "" for none
        const char* next;
        const char* says;
    } cases[] = {
        {"/", Ranks(1, 50), "", "/?page=2", "All time: each name&#39;s best run."},
        {"/?page=2", Ranks(51, 100), "/", "/?page=3", "Page 2"},
        {"/?page=3", Ranks(101, 120), "/?page=2", "", "Page 3"},
        {"/?page=4", {}, "/?page=3", "", "No runs on page 4."},
        {"/?period=week", Ranks(1, 50), "", "/?period=week&amp;page=2", "since Monday <span class=\"w\">2026-12-14</span>, 00:00 UTC"},
        {"/?period=week&page=2", Ranks(51, 90), "/?period=week", "", "This week"},
        {"/?period=day", Ranks(1, 50), "", "/?period=day&amp;page=2", "Today: runs sent since <span class=\"w\">2026-12-16</span>, 00:00 UTC"},
        {"/?page=2&period=day", Ranks(51, 60), "/?period=day", "", "Page 2"},
        {"/?period=day&page=1000", {}, "/?period=day&amp;page=999", "", "No runs on page 1000."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const sPage page = Fetch(board, c.path);
        ASSERT_EQ(page.status, 200) << page.body;
        EXPECT_EQ(FirstCells(page.body), c.ranks);
        EXPECT_EQ(Has(page.body, "rel=\"prev\""), *c.previous != 0);
        EXPECT_EQ(Has(page.body, "rel=\"next\""), *c.next != 0);
        if (*c.previous) {
            EXPECT_TRUE(Has(page.body, std::string("<a href=\"") + c.previous + "\" rel=\"prev\">"));
        }
        if (*c.next) {
            EXPECT_TRUE(Has(page.body, std::string("<a href=\"") + c.next + "\" rel=\"next\">"));
        }
        EXPECT_TRUE(Has(page.body, c.says)) << page.body;
    }
    // Each row leads to its name's page; the chosen period is marked.
    const sPage week = Fetch(board, "/?period=week");
    EXPECT_TRUE(Has(week.body, "<a href=\"/?name=P007\">P007</a>"));
    EXPECT_TRUE(Has(week.body, "<a href=\"/?period=week\" aria-current=\"page\">This week</a>"));
    EXPECT_FALSE(Has(week.body, "P095"));
}

TEST_P(BoardTest, ANamesPageShowsEveryRunOfItsWithItsStateAndHiddenOnesNowhere) {
    std::vector<sPlaced> runs = {
        {"Rival", 700, 1000000},
        {"Ann Lee", 900, 1000100},
        {"Ann Lee", 400, 1000200},
        {"Ann Lee", 0, 1000300, "pending"},
        {"Ann Lee", 0, 1000400, "refused"},
        {"Ann Lee", 950, 1000500},  // hidden below
        {"Gone", 800, 1000600},     // a hidden name
    };
    // Enough runs of one name for a second page.
    for (int i = 0; i < 55; ++i) runs.push_back({"Many", 10 + i, 2000000 + i});
    Board board(database_, {"--workers", "0", "--web", WebDir()});
    const std::vector<std::string> ids = Place(database_, runs);
    // Stored words, as an older board kept them: shown as they are, escaped.
    ExecSql(database_, "UPDATE runs SET refusal = 'other', refusal_detail = 'replay diverged at frame 12 "
                       "<script>x</script>' WHERE id = '" + ids[4] + "'");
    ASSERT_EQ(Admin(database_, {"hide-run", ids[5], "--reason", "cheating suspected"}).status, 0);
    ASSERT_EQ(Admin(database_, {"hide-name", "Gone", "--reason", "offensive name"}).status, 0);

    const sPage ann = Fetch(board, "/?name=ann%20lee");
    ASSERT_EQ(ann.status, 200) << ann.body;
    // Newest first: refused, pending, then the two listed ones with their ranks.
    EXPECT_EQ(FirstCells(ann.body), (std::vector<std::string>{"1970-01-12<br>13:53", "1970-01-12<br>13:51",
                                                             "1970-01-12<br>13:50", "1970-01-12<br>13:48"}));
    const std::vector<std::string> states = {
        "refused: replay diverged at frame 12 &lt;script&gt;x&lt;/script&gt;", "waiting to be checked",
        "listed, rank 2", "listed, rank 1"};
    std::size_t at = 0;
    for (const std::string& state : states) {
        at = ann.body.find(state, at);
        EXPECT_NE(at, std::string::npos) << state << "\n" << ann.body;
    }
    EXPECT_FALSE(Has(ann.body, "<script>"));
    for (int i : {1, 2}) {
        EXPECT_TRUE(Has(ann.body, "/play/glowchain.html?watch=" + ids[i])) << i;
        EXPECT_TRUE(Has(ann.body, "/api/runs/" + ids[i] + "/replay")) << i;
    }
    // Every row leads to its run's page; only a listed run is watched.
    for (int i : {1, 2, 3, 4}) EXPECT_TRUE(Has(ann.body, "<a href=\"/runs/" + ids[i] + "\">")) << i;
    for (int i : {3, 4}) {
        EXPECT_FALSE(Has(ann.body, "watch=" + ids[i])) << i;
        EXPECT_FALSE(Has(ann.body, "/api/runs/" + ids[i])) << i;
    }
    EXPECT_FALSE(Has(ann.body, ids[5]));
    EXPECT_FALSE(Has(ann.body, "950"));

    // The hidden run and name are on no page; the board's own page links its rows to watch.
    const sPage top = Fetch(board, "/");
    EXPECT_EQ(FirstCells(top.body), Ranks(1, 3));
    EXPECT_TRUE(Has(top.body, "<a href=\"/?name=Ann%20Lee\">Ann Lee</a>"));
    EXPECT_TRUE(Has(top.body, "/play/glowchain.html?watch=" + ids[1]));
    EXPECT_FALSE(Has(top.body, "Gone"));
    const sPage gone = Fetch(board, "/?name=Gone");
    EXPECT_EQ(gone.status, 200);
    EXPECT_TRUE(Has(gone.body, "No runs under this name.")) << gone.body;
    EXPECT_FALSE(Has(gone.body, ids[6]));

    // Every run of a name, fifty a page.
    EXPECT_EQ(FirstCells(Fetch(board, "/?name=Many").body).size(), 50u);
    const sPage second = Fetch(board, "/?name=Many&page=2");
    EXPECT_EQ(FirstCells(second.body).size(), 5u);
    EXPECT_TRUE(Has(second.body, "<a href=\"/?name=Many\" rel=\"prev\">")) << second.body;
    EXPECT_FALSE(Has(second.body, "rel=\"next\""));
}

TEST_P(BoardTest, PlayLeadsToTheGameWhereTheBoardServesItAndSaysSoWhereNot) {
    Board served(database_, {"--workers", "0", "--web", WebDir()});
    for (const char* path : {"/play", "/play/"}) {
        SCOPED_TRACE(path);
        const sPage page = Fetch(served, path);
        EXPECT_EQ(page.status, 302);
        EXPECT_EQ(page.location, "/play/glowchain.html");
    }
    EXPECT_TRUE(Has(Fetch(served, "/").body, "<a class=\"play\" href=\"/play/\">Play Glowchain</a>"));
    EXPECT_EQ(Fetch(served, "/play/glowchain.html").status, 200);
    EXPECT_EQ(served.Stop(), 0);

    Board plain(database_, {"--workers", "0"});
    for (const char* path : {"/play", "/play/"}) {
        SCOPED_TRACE(path);
        const sPage page = Fetch(plain, path);
        EXPECT_EQ(page.status, 404);
        EXPECT_EQ(page.type.rfind("text/html", 0), 0u);
        EXPECT_TRUE(Has(page.body, "This board does not serve the game in the browser.")) << page.body;
    }
    const sPage top = Fetch(plain, "/");
    EXPECT_FALSE(Has(top.body, "/play/"));
    EXPECT_TRUE(Has(top.body, "give Glowchain on the desktop this board's address")) << top.body;
}

TEST_P(BoardTest, QueryValuesNoPageTakesGetAPageSayingWhy) {
    Board board(database_, {"--workers", "0"});
    const std::vector<std::string> ids = Place(database_, {{"Ann", 900, 1000000}});
    const std::string before = Fetch(board, "/").body;
    const std::string pageWords = "The page number must be a whole number from 1 to 100000.";
    const std::string nameWords = "A name is 1 to 24 letters of one script (accents too)";
    const struct {
        const char* query;
        std::string says;
    } cases[] = {
        {"page=0", pageWords},
        {"page=-1", pageWords},
        {"page=1e3", pageWords},
        {"page=100001", pageWords},
        {"page=999999999999999999999999999999", pageWords},
        {"page=", pageWords},
        {"page=%zz", pageWords},
        {"page=2%00", pageWords},
        {"period=month", "The period must be all, week or day."},
        {"period=DAY", "The period must be all, week or day."},
        {"name=", nameWords},
        {"name=%3Cb%3Ebold%3C%2Fb%3E", nameWords},
        {"name=%3Cscript%3E", nameWords},
        {"name=%zz", nameWords},
        {"name=%", nameWords},
        {"name=Jos%E9", nameWords},  // Latin-1, not UTF-8
        {"name=Jose%CC%81", nameWords},  // the accent apart from its letter
        {"name=%D0%90lice", nameWords},  // a Cyrillic A among Latin letters
        {"name=+Ann", nameWords},
        {"name=Ann++Lee", nameWords},
        {"name=aaaaaaaaaaaaaaaaaaaaaaaaa", nameWords},
        {"name=Ann%00", nameWords},
        {"name=Ann&page=0", pageWords},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const sPage page = Fetch(board, std::string("/?") + c.query);
        EXPECT_EQ(page.status, 400);
        EXPECT_EQ(page.type.rfind("text/html", 0), 0u);
        EXPECT_TRUE(Has(page.body, c.says.substr(0, 40))) << page.body;
        EXPECT_FALSE(Has(page.body, "<b>") || Has(page.body, "<script>")) << page.body;
    }
    // Nothing changed, and the page's policy lets it run nothing.
    const sPage after = Fetch(board, "/");
    EXPECT_EQ(after.body, before);
    EXPECT_EQ(FirstCells(after.body), std::vector<std::string>{"1"});
    EXPECT_TRUE(Has(after.policy, "default-src 'none'")) << after.policy;
    EXPECT_FALSE(Has(after.policy, "unsafe") || Has(after.policy, "script-src")) << after.policy;
    EXPECT_TRUE(Has(Fetch(board, "/?name=Ann&period=week&unknown=%3Cb%3E").body, ids[0]));
    // A name beyond ASCII has its page, in UTF-8.
    const sPage jose = Fetch(board, "/?name=Jos%C3%A9");
    EXPECT_EQ(jose.status, 200);
    EXPECT_TRUE(Has(jose.body, "José")) << jose.body;
}

}  // namespace
