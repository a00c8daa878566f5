#include "tests/board/board_fixture.h"

#include <sqlite3.h>

#include <cstdlib>
#include <pqxx/pqxx>

#include "tests/support/files.h"

namespace fs = std::filesystem;

sRecorded Record(int seconds) {
    const std::string dir = MakeGameDir(true);
    const std::string path = dir + "/recorded";
    GameProcess autoplay(dir, {}, {AUTOPLAY_BINARY, "steady", "--record", path, "--seconds", std::to_string(seconds)});
    EXPECT_EQ(autoplay.WaitExit(300s), 0) << autoplay.Output();
    sRecorded r;
    r.bytes = ReadWholeFile(path);
    const std::string out = autoplay.Output();
    const std::size_t at = out.rfind(" score ");
    if (at != std::string::npos) r.total = std::atol(out.c_str() + at + 7);
    return r;
}

sReplay Decode(const std::string& bytes) {
    sReplay replay;
    std::string why;
    EXPECT_EQ(DecodeReplay(bytes, replay, why), eReplayRead::kOk) << why;
    return replay;
}

int PlaySeconds(const std::string& bytes) {
    return static_cast<int>(ReplayRecordedMs(Decode(bytes)) / 1000);
}

// Short real games, recorded once for every test.
const sRecorded& Game() {
    static const sRecorded game = Record(10);
    return game;
}

// Apart from the board's own files: a check may read this folder, not theirs.
const std::string& HelperCheckerFolder() {
    static const std::string folder = TempDir() + "/checkers";
    return folder;
}

std::vector<std::string> HelperCheckerReads() {
    return {"--check-reads", HelperCheckerFolder(), "--check-reads", GLOWCHAIN_BINARY};
}

// The test checker (check_helper.cpp) under a name of its own, doing what conf says.
std::string HelperChecker(const std::string& name, const std::string& conf) {
    const std::string path = HelperCheckerFolder() + "/" + name;
    std::error_code ec;
    fs::create_directories(HelperCheckerFolder(), ec);
    fs::remove(path, ec);
    fs::create_symlink(CHECK_HELPER_BINARY, path);
    WriteFile(path + ".conf", conf + "\n");
    return path;
}

// The game's check, started after a pause (a checker may create no process,
// so no shell script sleeps): slow enough that a worker can be killed in the
// middle of one.
const std::string& SlowChecker() {
    static const std::string path = HelperChecker("slow-check", std::string("delay 1 ") + GLOWCHAIN_BINARY);
    return path;
}

// Runs one statement on the store directly, as another program on the same database could.
void ExecSql(const std::string& url, const std::string& sql) {
    if (url.rfind("sqlite:", 0) == 0) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(url.substr(7).c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 10000);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
    } else {
        pqxx::connection conn(url);
        pqxx::work work(conn);
        work.exec(sql);
        work.commit();
    }
}

std::string IdOf(const httplib::Result& res) {
    if (!res || res->status != 202) return "";
    const json body = json::parse(res->body, nullptr, false);
    return body.is_object() ? body.value("id", "") : "";
}

std::vector<std::string> Place(const std::string& database, const std::vector<sPlaced>& runs) {
    static int serial = 0;
    std::vector<std::string> ids;
    std::string sql;
    for (const sPlaced& r : runs) {
        char id[17];
        std::snprintf(id, sizeof id, "%016x", ++serial);
        ids.push_back(id);
        std::string key = r.name;
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        sql += "INSERT INTO runs (id, name, name_key, key_hash, replay_hash, size, seconds, submitted, status, "
               "total, level) VALUES ('" + std::string(id) + "', '" + r.name + "', '" + key + "', 'k', 'h" + id +
               "', 1, 5, " + std::to_string(r.submitted) + ", '" + r.status + "', " + std::to_string(r.total) +
               ", 1);";
    }
    sql += "DELETE FROM best; INSERT INTO best (name_key, total, seq) SELECT name_key, total, seq FROM (SELECT "
           "name_key, total, seq, ROW_NUMBER() OVER (PARTITION BY name_key ORDER BY total DESC, seq) AS nth "
           "FROM runs WHERE status = 'listed') AS ranked WHERE nth = 1;";
    ExecSql(database, sql);
    return ids;
}

std::vector<std::string> Names(const json& page) {
    std::vector<std::string> names;
    if (!page.is_object() || !page["runs"].is_array()) return names;
    for (const json& r : page["runs"]) names.push_back(r["name"].get<std::string>() + "#" + std::to_string(r["rank"].get<int>()));
    return names;
}

sAdmin Admin(const std::string& database, std::vector<std::string> args) {
    std::vector<std::string> command = {BOARD_BINARY, "admin"};
    command.insert(command.end(), args.begin(), args.end());
    command.push_back("--database");
    command.push_back(database);
    GameProcess admin(TempDir(), {}, command);
    sAdmin result;
    result.status = admin.WaitExit(60s);
    result.output = admin.Output();
    return result;
}

// The names on the board's first page, in rank order, each with its rank.
std::vector<std::pair<std::string, int>> Ranks(const json& page) {
    std::vector<std::pair<std::string, int>> ranks;
    for (const json& r : page["runs"]) ranks.emplace_back(r["name"], r["rank"]);
    return ranks;
}

const sRecorded& LongGame() {
    // Played unseen, as the check plays it: the same bytes as drawn, in a fraction of the time.
    static const sRecorded game = [] {
        const std::string dir = MakeGameDir(true);
        const std::string path = dir + "/long";
        GameProcess autoplay(dir, {}, {AUTOPLAY_BINARY, "steady", "--unseen", "--record", path, "--seconds", "200"});
        EXPECT_EQ(autoplay.WaitExit(120s), 0) << autoplay.Output();
        sRecorded r;
        r.bytes = ReadWholeFile(path);
        return r;
    }();
    return game;
}

INSTANTIATE_TEST_SUITE_P(Stores, BoardTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });
