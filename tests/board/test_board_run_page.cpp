// A run's own page (/runs/ID) from the real board: its facts and state, its
// curve from the board's own check beside the first place's, the level times,
// the scouting rule of the day's run, ids no run has, and a store from before
// curves brought up to date.
#include <algorithm>
#include <cstring>

#include "saves/course.h"
#include "tests/board/board_fixture.h"
#include "tests/board/board_pages.h"
#include "tests/board/curve_svg.h"

namespace fs = std::filesystem;

namespace {

// The game's own course of the replay, from a check of it here.
sCourse CourseOf(const std::string& bytes) {
    const std::string path = TempDir() + "/course-of.replay", out = TempDir() + "/course.txt";
    WriteFile(path, bytes);
    GameProcess check(GLOWCHAIN_GAME_DIR, {"SDL_AUDIODRIVER=dummy"},
                      {GLOWCHAIN_BINARY, "--replay", path, "--check", "--course", out});
    EXPECT_EQ(check.WaitExit(120s), 0) << check.Output();
    sCourse course;
    EXPECT_TRUE(ReadCourse(ReadWholeFile(out), course));
    return course;
}

// The picture on a page: from <svg class="curve" to its end.
std::string Picture(const std::string& html) {
    const std::size_t at = html.find("<svg class=\"curve\"");
    if (at == std::string::npos) return "";
    const std::size_t end = html.find("</figure>", at);
    return html.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The drawn curve agrees with the game's course at every whole second (the
// world as the first frame at or past it left it) and ends at the run's end.
void ExpectCurveOfCourse(const std::vector<sDrawnPoint>& drawn, const sCourse& course, const json& run) {
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn.front(), (sDrawnPoint{0, 0}));
    for (std::size_t i = 1; i < drawn.size(); ++i) EXPECT_LT(drawn[i - 1].seconds, drawn[i].seconds) << i;
    EXPECT_EQ(drawn.back().total, run["total"].get<long>());
    ASSERT_FALSE(course.points.empty());
    EXPECT_DOUBLE_EQ(drawn.back().seconds, course.points.back().ms / 1000.0);
    EXPECT_EQ(course.points.back().total, run["total"].get<long>());
    std::size_t at = 0;
    for (std::size_t i = 1; i + 1 < drawn.size(); ++i) {
        const double ms = drawn[i].seconds * 1000;
        while (at + 1 < course.points.size() && course.points[at].ms < ms) ++at;
        EXPECT_EQ(drawn[i].total, course.points[at].total) << "at " << drawn[i].seconds << " s";
    }
}

TEST_P(BoardTest, ARunsPageDrawsItsCheckedCurveBesideTheFirstPlaces) {
    Board board(database_, {"--workers", "1", "--web", WebDir()}, "127.0.0.1", ClockAt(kWednesdayNoon));
    const std::string& longer = LongGame().bytes;
    const std::string& shorter = Game().bytes;
    const std::string annId = IdOf(board.Send(longer, "Ann", kKeyA));
    const std::string bobId = IdOf(board.Send(shorter, "Bob", kKeyB));
    ASSERT_NE(annId, "");
    ASSERT_NE(bobId, "");
    const json ann = board.WaitChecked(annId), bob = board.WaitChecked(bobId);
    ASSERT_EQ(ann["status"], "listed") << ann.dump() << board.Output();
    ASSERT_EQ(bob["status"], "listed") << bob.dump() << board.Output();
    ASSERT_GT(ann["total"].get<long>(), bob["total"].get<long>());
    const sCourse annCourse = CourseOf(longer), bobCourse = CourseOf(shorter);

    // Bob's page: his curve and Ann's, first place, on her scale.
    const sPage page = Fetch(board, "/runs/" + bobId);
    ASSERT_EQ(page.status, 200) << page.body;
    EXPECT_EQ(page.type.rfind("text/html", 0), 0u);
    EXPECT_TRUE(Has(page.policy, "default-src 'none'")) << page.policy;
    const std::string svg = Picture(page.body);
    EXPECT_EQ(DrawnCurves(svg), 2u) << svg;
    ExpectCurveOfCourse(DrawnCurve(svg, "run"), bobCourse, bob);
    ExpectCurveOfCourse(DrawnCurve(svg, "other"), annCourse, ann);
    // The same axes: the game's length, and the higher curve's highest total.
    long high = 0;
    for (const char* cls : {"run", "other"})
        for (const sDrawnPoint& p : DrawnCurve(svg, cls)) high = std::max(high, p.total);
    EXPECT_GE(high, ann["total"].get<long>());
    EXPECT_EQ(DrawnAxes(svg), (std::pair<double, long>{306, high}));
    EXPECT_TRUE(Has(svg, "first place: Ann (" + std::to_string(ann["total"].get<long>()) + ")")) << svg;
    // Ann's level advances, each within the second after the game's own.
    std::vector<std::int32_t> levelMs;
    CourseLevelTimes(annCourse, levelMs);
    const std::vector<std::pair<int, double>> marks = DrawnLevels(svg, "other-level");
    ASSERT_FALSE(levelMs.empty()) << "the long game reaches a second level";
    ASSERT_EQ(marks.size(), levelMs.size());
    for (std::size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].first, static_cast<int>(i) + 2);
        EXPECT_GE(marks[i].second * 1000, levelMs[i]) << i;
        EXPECT_LE(marks[i].second * 1000, levelMs[i] + 1000) << i;
    }
    // The facts, the state, and the ways to watch it.
    for (const std::string& fact :
         {std::string("<a href=\"/?name=Bob\">Bob</a>"), std::string("listed, rank 2"),
          "<th class=\"l\">Total</th><td class=\"l n\">" + std::to_string(bob["total"].get<long>()) + "</td>",
          std::string("2026-12-16"), std::string("offline"), "/play/glowchain.html?watch=" + bobId,
          "/api/runs/" + bobId + "/replay"})
        EXPECT_TRUE(Has(page.body, fact)) << fact << "\n" << page.body;

    // Ann's own page: first place, one curve, her level times listed.
    const sPage first = Fetch(board, "/runs/" + annId);
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(DrawnCurves(Picture(first.body)), 1u);
    EXPECT_TRUE(Has(first.body, "This run is the board&#39;s first place.")) << first.body;
    const std::vector<std::pair<int, double>> own = DrawnLevels(Picture(first.body), "run-level");
    EXPECT_EQ(own, marks);
    for (const auto& [level, second] : own) {
        char row[96];
        std::snprintf(row, sizeof row, "<tr><td class=\"l\">%d</td><td>%g s</td></tr>", level, second);
        EXPECT_TRUE(Has(first.body, row)) << row;
    }

    // The API gives the same curve.
    const json api = board.Get("/api/runs/" + bobId);
    ASSERT_TRUE(api.contains("curve")) << api.dump();
    const std::vector<sDrawnPoint> drawn = DrawnCurve(svg, "run");
    ASSERT_EQ(api["curve"]["seconds"].size(), drawn.size());
    ASSERT_EQ(api["curve"]["levels"].size(), drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_DOUBLE_EQ(api["curve"]["seconds"][i].get<double>(), drawn[i].seconds);
        EXPECT_EQ(api["curve"]["totals"][i].get<long>(), drawn[i].total);
    }

    // The board's rows lead to the runs' pages.
    EXPECT_TRUE(Has(Fetch(board, "/").body, "<a href=\"/runs/" + bobId + "\">")) << Fetch(board, "/").body;
    EXPECT_TRUE(Has(Fetch(board, "/?name=Bob").body, "<a href=\"/runs/" + bobId + "\">"));

    // A name no board takes, written into the store by other means, shows as text.
    ExecSql(database_, "UPDATE runs SET name = '<script>alert(1)</script>&\"''' WHERE id = '" + bobId + "'");
    const sPage hostile = Fetch(board, "/runs/" + bobId);
    EXPECT_EQ(hostile.status, 200);
    EXPECT_FALSE(Has(hostile.body, "<script")) << hostile.body;
    EXPECT_TRUE(Has(hostile.body, "Run of &lt;script&gt;alert(1)&lt;/script&gt;&amp;&quot;&#39;")) << hostile.body;
    ExecSql(database_, "UPDATE runs SET name = '<b>Ann</b>' WHERE id = '" + annId + "'");
    EXPECT_TRUE(Has(Picture(Fetch(board, "/runs/" + bobId).body), "first place: &lt;b&gt;Ann&lt;/b&gt;"));
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

// While its day lasts a day's run shows its curve to none who may not watch
// it, on its own page, as the first place beside another's, and in the API.
TEST_P(BoardTest, ADaysRunShowsNoCurveWhileItsDayLasts) {
    Board board(database_, {"--workers", "1", "--web", WebDir()}, "127.0.0.1", ClockAt(kWednesdayNoon));
    const std::string annId = IdOf(board.Send(LongGame().bytes, "Ann", kKeyA));
    const std::string bobId = IdOf(board.Send(Game().bytes, "Bob", kKeyB));
    ASSERT_EQ(board.WaitChecked(annId)["status"], "listed") << board.Output();
    ASSERT_EQ(board.WaitChecked(bobId)["status"], "listed") << board.Output();
    ASSERT_EQ(DrawnCurves(Picture(Fetch(board, "/runs/" + bobId).body)), 2u);

    const struct {
        const char* day;
        bool open;
    } days[] = {{"2026-12-16", false}, {"2026-12-15", true}};
    for (const auto& d : days) {
        SCOPED_TRACE(d.day);
        ExecSql(database_, std::string("UPDATE runs SET daily_day = '") + d.day + "', daily_ranked = 1 WHERE id = '" +
                               annId + "'");
        const sPage own = Fetch(board, "/runs/" + annId);
        ASSERT_EQ(own.status, 200);
        EXPECT_EQ(Has(own.body, "<polyline"), d.open) << own.body;
        EXPECT_EQ(Has(own.body, "/api/runs/" + annId + "/replay"), d.open);
        EXPECT_EQ(Has(own.body, "watched, while the day lasts, only by players who have made its ranked attempt"),
                  !d.open) << own.body;
        EXPECT_TRUE(Has(own.body, "listed, rank 1"));
        EXPECT_TRUE(Has(own.body, std::string("Daily run</th><td class=\"l n\">") + d.day));
        const sPage beside = Fetch(board, "/runs/" + bobId);
        EXPECT_EQ(DrawnCurves(Picture(beside.body)), d.open ? 2u : 1u);
        EXPECT_EQ(Has(beside.body, "The first place&#39;s curve is not shown"), !d.open) << beside.body;
        EXPECT_EQ(board.Get("/api/runs/" + annId).contains("curve"), d.open);
    }
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

TEST_P(BoardTest, IdsNoRunHasGetThePageOfNoSuchRunAndEveryStateHasItsWords) {
    Board board(database_, {"--workers", "0", "--web", WebDir()});
    const std::vector<std::string> ids = Place(database_, {{"Ann", 900, 1000000}, {"Gone", 800, 1000100},
                                                           {"Ann", 0, 1000200, "pending"},
                                                           {"Ann", 0, 1000300, "refused"}});
    ExecSql(database_, "UPDATE runs SET refusal = 'diverged', refusal_detail = '812' WHERE id = '" + ids[3] + "'");
    ASSERT_EQ(Admin(database_, {"hide-run", ids[1], "--reason", "cheating suspected"}).status, 0);
    const std::string before = Fetch(board, "/").body;
    for (const std::string& path :
         {std::string("/runs/0123456789abcdef"), "/runs/" + ids[1], std::string("/runs/ABCDEF0123456789"),
          std::string("/runs/0123456789abcde"), std::string("/runs/0123456789abcdef0"), "/runs/" + ids[0] + "/x",
          std::string("/runs/..%2f..%2fetc%2fpasswd"), std::string("/runs/%3Cscript%3E"), "/runs/" + ids[0] + "%00",
          std::string("/runs/") + std::string(4000, 'a')}) {
        SCOPED_TRACE(path.substr(0, 60));
        const sPage page = Fetch(board, path);
        // The front refuses a NUL before any route sees it.
        if (path.find("%00") != std::string::npos) {
            EXPECT_EQ(page.status, 400) << page.body;
            continue;
        }
        EXPECT_EQ(page.status, 404) << page.body;
        EXPECT_EQ(page.type.rfind("text/html", 0), 0u);
        EXPECT_TRUE(Has(page.body, "This board has no run of that id.")) << page.body;
        EXPECT_FALSE(Has(page.body, "<script"));
    }
    // A run placed without a check: its page says it has no curve and shows the rest.
    const sPage ann = Fetch(board, "/runs/" + ids[0]);
    EXPECT_EQ(ann.status, 200);
    EXPECT_TRUE(Has(ann.body, "it was checked before this board kept curves")) << ann.body;
    EXPECT_TRUE(Has(ann.body, "listed, rank 1"));
    EXPECT_EQ(Fetch(board, "/").body, before);

    // Waiting and refused: their state in words, why there is no curve, and nothing to watch.
    const struct {
        int run;
        const char* state;
        const char* why;
    } states[] = {
        {2, "waiting to be checked", "Its curve comes once the board has checked it."},
        {3, "refused: replay diverged at frame 812", "only a run the check played to its end has one"},
    };
    for (const auto& c : states) {
        SCOPED_TRACE(c.state);
        const sPage page = Fetch(board, "/runs/" + ids[c.run]);
        EXPECT_EQ(page.status, 200);
        EXPECT_TRUE(Has(page.body, c.state)) << page.body;
        EXPECT_TRUE(Has(page.body, c.why)) << page.body;
        EXPECT_FALSE(Has(page.body, "watch=") || Has(page.body, "/replay\"") || Has(page.body, "<svg"));
        EXPECT_FALSE(Has(page.body, "<th class=\"l\">Total</th>"));
    }
    EXPECT_TRUE(Has(ann.body, "watch=" + ids[0]) && Has(ann.body, "/api/runs/" + ids[0] + "/replay"));
}

// A store of the first schema, its runs stored before the board kept curves:
// brought up to date, its runs keep their places and say they have no curve,
// while a run checked since has its curve beside the old first place's words.
TEST_P(BoardTest, AStoreFromBeforeCurvesKeepsItsRuns) {
    std::string v1 =
        "CREATE TABLE board_schema (version INTEGER NOT NULL); INSERT INTO board_schema VALUES (1);"
        "CREATE TABLE players (name_key TEXT PRIMARY KEY, name TEXT NOT NULL, key_hash TEXT NOT NULL);"
        "CREATE TABLE runs (seq {seq}, id TEXT NOT NULL UNIQUE, name TEXT NOT NULL, "
        "name_key TEXT NOT NULL, key_hash TEXT NOT NULL, replay_hash TEXT NOT NULL UNIQUE, size {int} NOT NULL, "
        "seconds {int} NOT NULL, submitted {int} NOT NULL, status TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '', "
        "total {int} NOT NULL DEFAULT 0, cleared {int} NOT NULL DEFAULT 0, level {int} NOT NULL DEFAULT 0, "
        "checked {int} NOT NULL DEFAULT 0, lease_until {int} NOT NULL DEFAULT 0);"
        "CREATE TABLE replays (id TEXT PRIMARY KEY REFERENCES runs (id), replay {blob} NOT NULL);"
        "CREATE INDEX runs_by_name ON runs (name_key, seq);"
        "CREATE INDEX runs_listed ON runs (status, total DESC, seq);"
        "CREATE INDEX runs_pending ON runs (seq) WHERE status = 'pending';"
        "INSERT INTO players VALUES ('old ann', 'Old Ann', 'k1'), ('cy', 'Cy', 'k3');"
        "INSERT INTO runs (id, name, name_key, key_hash, replay_hash, size, seconds, submitted, status, reason, total, "
        "cleared, level) VALUES"
        " ('000000000000000a', 'Old Ann', 'old ann', 'k1', 'h1', 1, 300, 1000000000, 'listed', '', 9000000, 5, 5),"
        " ('000000000000000b', 'Cy', 'cy', 'k3', 'h2', 1, 5, 1000000100, 'refused', 'replay diverged at frame 12', 0,"
        " 0, 0);";
    const bool pg = Postgres(GetParam());
    for (const auto& [from, to] : {std::pair<const char*, const char*>{"{seq}", pg ? "BIGSERIAL PRIMARY KEY"
                                                                                    : "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                   {"{int}", pg ? "BIGINT" : "INTEGER"},
                                   {"{blob}", pg ? "BYTEA" : "BLOB"}}) {
        for (std::size_t at; (at = v1.find(from)) != std::string::npos;) v1.replace(at, std::strlen(from), to);
    }
    ExecSql(database_, v1);

    Board board(database_, {"--workers", "1"});
    const sPage old = Fetch(board, "/runs/000000000000000a");
    ASSERT_EQ(old.status, 200) << old.body << board.Output();
    EXPECT_TRUE(Has(old.body, "listed, rank 1")) << old.body;
    EXPECT_TRUE(Has(old.body, "9000000"));
    EXPECT_TRUE(Has(old.body, "it was checked before this board kept curves"));
    EXPECT_FALSE(Has(old.body, "<svg"));
    const sPage refused = Fetch(board, "/runs/000000000000000b");
    EXPECT_TRUE(Has(refused.body, "refused: replay diverged at frame 12")) << refused.body;
    EXPECT_TRUE(Has(refused.body, "only a run the check played to its end has one"));
    EXPECT_FALSE(board.Get("/api/runs/000000000000000a").contains("curve"));

    const std::string id = IdOf(board.Send(Game().bytes, "Bob", kKeyB));
    ASSERT_EQ(board.WaitChecked(id)["status"], "listed") << board.Output();
    const sPage bob = Fetch(board, "/runs/" + id);
    EXPECT_EQ(DrawnCurves(Picture(bob.body)), 1u) << bob.body;
    EXPECT_TRUE(Has(bob.body, "The first place (Old Ann, 9000000) has no curve")) << bob.body;
    EXPECT_EQ(Names(board.Settled("/api/board", 2)), (std::vector<std::string>{"Old Ann#1", "Bob#2"}));
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

}  // namespace
