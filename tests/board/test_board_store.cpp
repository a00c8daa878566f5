// The board's store on its own: each name's best as runs are listed, the page
// and the ranks read from it, and a store of the first schema brought up to date.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "board/ids.h"
#include "board/request.h"
#include "board/store.h"
#include "tests/support/files.h"

namespace {

std::vector<std::string> Urls() {
    std::vector<std::string> urls = {"sqlite:" + TempDir() + "/store.db"};
    if (std::getenv("PGHOST") || std::getenv("PGDATABASE")) urls.push_back("postgresql://");
    return urls;
}

// A run sent and listed with the total given; its id.
std::string Listed(cStore& store, const std::string& name, long total, int n) {
    sSubmission run;
    run.name = name;
    run.keyHash = Sha256Hex("key of " + NameKey(name));
    run.replay = "replay " + std::to_string(n);
    run.replayHash = Sha256Hex(run.replay);
    run.seconds = 5;
    run.now = 1000000000 + n;
    std::string id;
    EXPECT_EQ(store.Submit(run, id), eSubmit::kNew);
    sCheckOutcome listed;
    listed.listed = true;
    listed.total = total;
    listed.cleared = 1;
    listed.level = 1;
    store.Finish(id, listed, run.now);
    return id;
}

}  // namespace

TEST(BoardStore, EachNamesBestMakesThePageAndTheRanks) {
    for (const std::string& url : Urls()) {
        SCOPED_TRACE(url);
        if (url.rfind("sqlite:", 0) == 0) std::remove(url.substr(7).c_str());
        std::string error;
        auto store = OpenStore(url, error);
        ASSERT_TRUE(store) << error;
        if (url.rfind("postgresql", 0) == 0) {
            // A fresh schema: earlier tests left theirs.
            store.reset();
            std::system("psql -q -c 'DROP TABLE IF EXISTS curves, play_bands, plays, name_rule, refused_kept, refused_bytes, senders, starts, board_secret, best, audit, hidden_runs, hidden_names, replays, runs, players, board_schema' >/dev/null 2>&1");
            store = OpenStore(url, error);
            ASSERT_TRUE(store) << error;
        }
        ASSERT_TRUE(store->Migrate(error)) << error;
        int n = 0;
        Listed(*store, "Ann", 100, ++n);
        const std::string annBest = Listed(*store, "Ann", 300, ++n);
        Listed(*store, "Ann", 200, ++n);      // lower: not her best
        Listed(*store, "Ann", 300, ++n);      // as many, later: not her best
        const std::string bob = Listed(*store, "Bob", 300, ++n);  // as many as Ann, later: below her
        const std::string cy = Listed(*store, "Cy", 50, ++n);
        const std::string cyBest = Listed(*store, "cy", 400, ++n);  // the same name, case-blind
        const std::vector<sRunRecord> page = store->Board(10, 0);
        ASSERT_EQ(page.size(), 3u);
        EXPECT_EQ(page[0].id, cyBest);
        EXPECT_EQ(page[1].id, annBest);
        EXPECT_EQ(page[2].id, bob);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(page[i].rank, i + 1);
        const std::vector<sRunRecord> second = store->Board(2, 1);
        ASSERT_EQ(second.size(), 2u);
        EXPECT_EQ(second[0].id, annBest);
        EXPECT_EQ(second[1].rank, 3);
        sRunRecord run;
        ASSERT_TRUE(store->GetRun(cy, run));
        EXPECT_EQ(run.rank, 3);  // Ann and Bob ahead; its own name is not counted
        ASSERT_TRUE(store->GetRun(bob, run));
        EXPECT_EQ(run.rank, 3);
        // A refused run changes nothing.
        sSubmission refused;
        refused.name = "Dee";
        refused.keyHash = Sha256Hex("dee");
        refused.replay = "refused";
        refused.replayHash = Sha256Hex(refused.replay);
        refused.now = 1;
        std::string id;
        ASSERT_EQ(store->Submit(refused, id), eSubmit::kNew);
        sCheckOutcome diverged = Refused(eRunRefusal::kDiverged, "12");
        diverged.total = 9999;
        store->Finish(id, diverged, 2);
        EXPECT_EQ(store->Board(10, 0).size(), 3u);
    }
}

// The runs an older board refused with its words get their kinds and details,
// so that rewording a kind's words rewords these runs too.
TEST(BoardStore, RunsRefusedInWordsGetTheirKinds) {
    const struct {
        const char* words;
        eRunRefusal kind;
        const char* detail;
    } cases[] = {
        {"replay diverged at frame 812", eRunRefusal::kDiverged, "812"},
        {"replay diverged", eRunRefusal::kDiverged, ""},
        {"not a replay the game can play: damaged: cut short", eRunRefusal::kDamaged, "damaged: cut short"},
        {"not a replay the game can play", eRunRefusal::kDamaged, ""},
        {"recorded with another version of the game", eRunRefusal::kOtherVersion, ""},
        {"the check gave no result", eRunRefusal::kNoResult, ""},
        {"the check ran over its time", eRunRefusal::kOverTime, ""},
        {"the check ended on signal 11", eRunRefusal::kCrashed, "11"},
        {"the check failed with status 3", eRunRefusal::kCheckFailed, "3"},
        {"this run is another player's run", eRunRefusal::kAnotherPlayer, ""},
        {"turned away for a reason of long ago", eRunRefusal::kOther, "turned away for a reason of long ago"},
    };
    for (const std::string& url : Urls()) {
        SCOPED_TRACE(url);
        std::string error;
        auto store = OpenStore(url, error);
        ASSERT_TRUE(store) << error;
        ASSERT_TRUE(store->Migrate(error)) << error;
        // Runs as a board before kinds stored them: words, no kind.
        std::vector<std::string> ids;
        // In a transaction: a PostgreSQL store runs statements only in one.
        store->Atomically(true, [&] {
            for (const auto& c : cases) {
                ids.push_back(RandomRunId());
                store->Query("INSERT INTO runs (id, name, name_key, key_hash, replay_hash, size, seconds, submitted, "
                             "status, reason) VALUES ($1, 'Old', 'old', 'k', $2, 1, 5, 1, 'refused', $3)",
                             {sValue::Text(ids.back()), sValue::Text("h" + ids.back()), sValue::Text(c.words)});
            }
            // The schema step's own statements, after its columns were added.
            for (const std::string& sql : SchemaRefusals())
                if (sql.rfind("UPDATE", 0) == 0) store->Query(sql, {});
        });
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const auto& c = cases[i];
            SCOPED_TRACE(c.words);
            sRunRecord run;
            ASSERT_TRUE(store->GetRun(ids[i], run));
            EXPECT_EQ(run.status, "refused");
            EXPECT_EQ(run.refusal, c.kind);
            EXPECT_EQ(run.refusalDetail, c.detail);
            // Words of no known form are shown as they were.
            if (c.kind == eRunRefusal::kOther) {
                EXPECT_EQ(RefusalWords(run.refusal, run.refusalDetail), c.words);
            }
        }
    }
}

// A board of the first schema, whose runs were listed before the best table
// existed: opened by this board, its page stays as it was.
TEST(BoardStore, AStoreOfTheFirstSchemaKeepsItsBoard) {
    const std::string path = TempDir() + "/v1.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const char* v1 =
        "CREATE TABLE board_schema (version INTEGER NOT NULL); INSERT INTO board_schema VALUES (1);"
        "CREATE TABLE players (name_key TEXT PRIMARY KEY, name TEXT NOT NULL, key_hash TEXT NOT NULL);"
        "CREATE TABLE runs (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE, name TEXT NOT NULL, "
        "name_key TEXT NOT NULL, key_hash TEXT NOT NULL, replay_hash TEXT NOT NULL UNIQUE, size INTEGER NOT NULL, "
        "seconds INTEGER NOT NULL, submitted INTEGER NOT NULL, status TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '', "
        "total INTEGER NOT NULL DEFAULT 0, cleared INTEGER NOT NULL DEFAULT 0, level INTEGER NOT NULL DEFAULT 0, "
        "checked INTEGER NOT NULL DEFAULT 0, lease_until INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE replays (id TEXT PRIMARY KEY REFERENCES runs (id), replay BLOB NOT NULL);"
        "INSERT INTO runs (id, name, name_key, key_hash, replay_hash, size, seconds, submitted, status, total) VALUES"
        " ('000000000000000a', 'Ann', 'ann', 'k', 'h1', 1, 5, 1, 'listed', 10),"
        " ('000000000000000b', 'Ann', 'ann', 'k', 'h2', 1, 5, 2, 'listed', 30),"
        " ('000000000000000c', 'Bob', 'bob', 'k2', 'h3', 1, 5, 3, 'listed', 30),"
        " ('000000000000000d', 'Cy', 'cy', 'k3', 'h4', 1, 5, 4, 'refused', 99);";
    ASSERT_EQ(sqlite3_exec(db, v1, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    std::string error;
    auto store = OpenStore("sqlite:" + path, error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->Migrate(error)) << error;
    const std::vector<sRunRecord> page = store->Board(10, 0);
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].id, "000000000000000b");
    EXPECT_EQ(page[1].id, "000000000000000c");
    EXPECT_EQ(page[1].rank, 2);
}

// A store whose looks the board's earlier rule made: opened, each name gets
// this rule's look; of two names that now look alike, the one that ran first
// keeps it, both keep their runs, and a new look-alike of either is taken.
TEST(BoardStore, NamesOfAnEarlierRuleAreRelookedAsTheStoreOpens) {
    const std::string path = TempDir() + "/looks.db";
    {
        std::string error;
        auto store = OpenStore("sqlite:" + path, error);
        ASSERT_TRUE(store && store->Migrate(error)) << error;
        Listed(*store, "Alice", 10, 1);
        Listed(*store, "Bob.", 20, 2);
        Listed(*store, "mary", 30, 3);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // As the earlier rule left them: its own looks, and a rule of its own (none).
    ASSERT_EQ(sqlite3_exec(db,
                           "DROP TABLE name_rule; UPDATE players SET name = 'Alice.', name_key = 'alice.', "
                           "skeleton = 'allce ' WHERE name_key = 'bob.';"
                           "UPDATE runs SET name = 'Alice.', name_key = 'alice.' WHERE name_key = 'bob.';"
                           "UPDATE best SET name_key = 'alice.' WHERE name_key = 'bob.';"
                           "UPDATE players SET skeleton = 'allce' WHERE name_key = 'alice';"
                           "UPDATE players SET skeleton = '' WHERE name_key = 'mary'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    std::string error;
    auto store = OpenStore("sqlite:" + path, error);
    ASSERT_TRUE(store && store->Migrate(error)) << error;
    std::vector<std::pair<std::string, std::string>> looks;
    store->Atomically(false, [&] {
        for (const tRow& row : store->Query("SELECT name_key, skeleton FROM players ORDER BY name_key", {}))
            looks.emplace_back(row[0].text, row[1].text);
    });
    const std::vector<std::pair<std::string, std::string>> want = {
        {"alice", NameLook("Alice")}, {"alice.", NameLook("Alice.") + "\nalice."}, {"mary", NameLook("mary")}};
    EXPECT_EQ(looks, want);
    EXPECT_EQ(store->Board(10, 0).size(), 3u);
    for (const char* lookAlike : {"AIice", "rnary", ".Alice"}) {
        sSubmission run;
        run.name = lookAlike;
        run.keyHash = Sha256Hex("another key");
        run.replay = std::string("replay of ") + lookAlike;
        run.replayHash = Sha256Hex(run.replay);
        run.seconds = 5;
        run.now = 1000000100;
        std::string id;
        EXPECT_EQ(store->Submit(run, id), eSubmit::kNameTaken) << lookAlike;
    }
}
