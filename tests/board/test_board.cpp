// The world board end to end: the real glowchain-board over loopback, checking
// real replays with the real game binary, on SQLite and on PostgreSQL: runs
// listed and refused, bad requests, and every accepted run surviving kills.
#include <sys/socket.h>

#include <atomic>
#include <map>
#include <mutex>

#include "board/ids.h"
#include "board/request.h"
#include "tests/board/board_fixture.h"

namespace fs = std::filesystem;

namespace {

// Two players' games go from sending to listing, and every value the board returns is held against
// the recorded game itself. The weaker run sent later and the odd requests at the end then show
// what must leave the board's rows as they are.
TEST_P(BoardTest, AVerifiedRunIsListedWithItsCheckedTotalAndComesBackIntact) {
    Board board(database_, {"--workers", "1", "--runs-per-minute", "1000"});
    const std::string& bytes = Game().bytes;
    auto first = board.Send(bytes, "Ann", kKeyA);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 202) << first->body;
    const json answer = json::parse(first->body);
    EXPECT_EQ(answer["status"], "pending");
    const std::string id = answer["id"];
    EXPECT_TRUE(IsValidRunId(id)) << id;
    // The same key sending the same replay again: the same run, in any case of its hex digits.
    std::string upper = kKeyA;
    // The inner cast matters: std::toupper is undefined for a negative char. Decimal digits pass
    // through unchanged, so just the letters of the key differ.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(IdOf(board.Send(bytes, "Ann", upper)), id);

    // A shorter game of another player, worth less.
    const std::string shorter = EndedAt(bytes, 150);
    const std::string bobId = IdOf(board.Send(shorter, "Bob", kKeyB));
    ASSERT_NE(bobId, "");

    const json run = board.WaitChecked(id);
    // An assertion that ends the test, since the fields compared below belong to a listed run; a
    // refused one carries no total.
    ASSERT_EQ(run["status"], "listed") << run.dump() << board.Output();
    EXPECT_EQ(run["total"], Game().total);
    EXPECT_EQ(run["level"], 1);
    EXPECT_EQ(run["cleared"], 0);
    EXPECT_EQ(run["seconds"], PlaySeconds(bytes));
    EXPECT_EQ(run["name"], "Ann");
    const json bob = board.WaitChecked(bobId);
    ASSERT_EQ(bob["status"], "listed") << bob.dump() << board.Output();
    // The ranks expected below rest on this: Bob's total must be strictly lower, as a tie would
    // not say who comes first.
    ASSERT_LT(bob["total"].get<long>(), Game().total);
    EXPECT_EQ(run["rank"], 1);
    EXPECT_EQ(bob["rank"], 2);
    EXPECT_EQ(std::string(run["date"]).size(), 20u);

    auto replay = board.Client().Get(("/api/runs/" + id + "/replay").c_str());
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->status, 200);
    // Compared as std::string, so length and zero bytes count too: the stored replay must be the
    // sent one byte for byte.
    EXPECT_EQ(replay->body, bytes);

    const json top = board.Settled("/api/board?limit=10", 2);
    ASSERT_EQ(top["runs"].size(), 2u) << top.dump();
    EXPECT_EQ(top["runs"][0]["name"], "Ann");
    EXPECT_EQ(top["runs"][0]["id"], id);
    EXPECT_EQ(top["runs"][0]["rank"], 1);
    EXPECT_EQ(top["runs"][1]["name"], "Bob");
    // Offset 1 skips Ann's row and limit 1 leaves Bob's. His rank stays 2, his place on the whole
    // board and not on this page.
    const json page = board.Get("/api/board?limit=1&offset=1");
    ASSERT_EQ(page["runs"].size(), 1u);
    EXPECT_EQ(page["runs"][0]["rank"], 2);
    EXPECT_EQ(page["runs"][0]["id"], bobId);

    // Ann's second, weaker game: her best stays her one row on the board.
    const std::string annWeaker = IdOf(board.Send(EndedAt(bytes, 120), "Ann", kKeyA));
    // A run below its player's best is still listed as checked; it just gives no further row, so
    // three listed runs make two rows.
    ASSERT_EQ(board.WaitChecked(annWeaker)["status"], "listed");
    EXPECT_EQ(board.Settled("/api/board", 2)["runs"].size(), 2u);
    // Asked in lower case for a name sent as "Ann": the lookup must not depend on case.
    const json annRuns = board.Get("/api/runs?name=ann");
    ASSERT_EQ(annRuns["runs"].size(), 2u);
    EXPECT_EQ(annRuns["runs"][0]["id"], annWeaker) << "newest first";
    EXPECT_EQ(annRuns["runs"][1]["id"], id);

    board.Get("/api/runs/0123456789abcdef", 404);
    // The escapes stand for slashes, so the id reads ../../etc once decoded. It must be answered
    // as an unknown run, not as a path.
    board.Get("/api/runs/..%2f..%2fetc", 404);
    board.Get("/api/runs?name=%3Cb%3E", 400);
    board.Get("/api/board?limit=-1", 400);
    board.Get("/api/board?limit=5000")["runs"].size();  // capped, not refused
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

// Ann's one honest run is the baseline. The conflicts in the table need her name and replay to be
// taken already, and at the end hers must still be the one row on the board.
TEST_P(BoardTest, RunsThatDoNotCheckOutAreRefusedAndBadRequestsChangeNothing) {
    Board board(database_, {"--workers", "1", "--runs-per-minute", "1000"});
    const std::string& bytes = Game().bytes;
    const std::string id = IdOf(board.Send(bytes, "Ann", kKeyA));
    ASSERT_NE(id, "");

    std::string tampered = bytes;
    // Flipping one bit with XOR changes the byte whatever its value, so the tampered copy cannot
    // equal the original.
    tampered[tampered.size() / 2] ^= 0x20;
    // The last two rows each isolate one conflict. "ANN" differs from "Ann" in case alone and
    // comes with a replay not sent before, so the name must cause the 409; "Cy" is a free name, so
    // there the replay must.
    const struct {
        const char* what;
        std::string body, name, key, type;
        int status;
    } bad[] = {
        {"junk", "not a replay at all", "Cy", kKeyB, "application/octet-stream", 400},
        {"empty", "", "Cy", kKeyB, "application/octet-stream", 400},
        {"a byte changed", tampered, "Cy", kKeyB, "application/octet-stream", 400},
        {"as a form", bytes, "Cy", kKeyB, "application/x-www-form-urlencoded", 415},
        {"no name", bytes, "", kKeyB, "application/octet-stream", 400},
        {"25 characters", bytes, std::string(25, 'a'), kKeyB, "application/octet-stream", 400},
        {"markup", bytes, "<b>Cy</b>", kKeyB, "application/octet-stream", 400},
        {"a slash", bytes, "Cy/..", kKeyB, "application/octet-stream", 400},
        {"a quote", bytes, "Cy'--", kKeyB, "application/octet-stream", 400},
        {"not UTF-8", bytes, "C\xff", kKeyB, "application/octet-stream", 400},
        {"a bad escape", bytes, "C%f", kKeyB, "application/octet-stream", 400},
        {"key too short", bytes, "Cy", kKeyB.substr(0, 31), "application/octet-stream", 400},
        {"key too long", bytes, "Cy", std::string(129, 'a'), "application/octet-stream", 400},
        {"key not hex", bytes, "Cy", std::string(32, 'g'), "application/octet-stream", 400},
        {"name of another key", EndedAt(bytes, 200), "ANN", kKeyB, "application/octet-stream", 409},
        {"replay of another player", bytes, "Cy", kKeyB, "application/octet-stream", 409},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        auto res = board.Send(c.body, c.name, c.key, c.type);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << res->body;
        // With exceptions off, a body that is not JSON gives a discarded value, which is no
        // object; the check below then fails and shows the body instead of the test ending in a
        // throw.
        const json body = json::parse(res->body, nullptr, false);
        EXPECT_TRUE(body.is_object() && body["error"].is_string()) << res->body;
    }
    EXPECT_EQ(board.WaitChecked(id)["status"], "listed");

    // A body stated longer than 1 MiB is refused on its headers: the answer
    // comes while most of it was never sent.
    const std::string head = board.RawRequest("POST /api/runs HTTP/1.1\r\nHost: x\r\nX-Glowchain-Name: Cy\r\n"
                                              "X-Glowchain-Key: " + kKeyB + "\r\nContent-Type: application/octet-stream\r\n"
                                              "Content-Length: 1048577\r\n\r\n" + std::string(1000, 'x'));
    // rfind from position 0 tests for a prefix. The stated length is 1024 * 1024 + 1 = 1048577,
    // one byte over the limit, while 1000 bytes were sent.
    EXPECT_EQ(head.rfind("HTTP/1.1 413", 0), 0u) << head;

    // Replays that decode but do not play as recorded.
    const sReplay original = Decode(bytes);
    sReplay otherInput = original;
    {
        // Each frame read is written back once, so the frame count in the copied replay still
        // holds and needs no update.
        cReplayFrameReader reader(original.frames);
        cReplayFrameWriter writer;
        sReplayFrame frame;
        for (std::uint32_t i = 0; reader.Next(frame); ++i) {
            // Frames 60 to 119 get other keys while their times stay. The replay still decodes,
            // but its recorded digests no longer match what the game does with it.
            if (i >= 60 && i < 120) frame.keys = kReplayKeyW | kReplayKeyA;
            writer.Add(frame);
        }
        otherInput.frames = writer.Bytes();
    }
    sReplay otherVersion = original;
    otherVersion.gameVersion = "0.0.1";
    sReplay otherLevels = original;
    otherLevels.contentDigest ^= 1;
    const struct {
        const char* what;
        std::string body;
        std::string refusal;
    } refused[] = {
        {"other input", EncodeReplay(otherInput), "diverged"},
        {"another version", EncodeReplay(otherVersion), "other-version"},
        {"other level files", EncodeReplay(otherLevels), "other-levels"},
    };
    // These bodies are well formed, so sending them must yield an id; the refusal comes later,
    // from the check.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const std::string runId = IdOf(board.Send(c.body, "Ann", kKeyA));
        ASSERT_NE(runId, "");
        const json run = board.WaitChecked(runId);
        EXPECT_EQ(run["status"], "refused") << run.dump();
        // value() with a default gives "" when the field is absent, so a run listed by mistake
        // fails the comparison rather than throwing.
        EXPECT_EQ(run.value("refusal", ""), c.refusal) << run.dump();
        EXPECT_NE(run.value("reason", ""), "") << "a refusal is given in words too";
        EXPECT_FALSE(run.contains("total")) << "a refused run has no score";
    }
    const json top = board.Settled("/api/board", 1);
    ASSERT_EQ(top["runs"].size(), 1u) << top.dump();
    EXPECT_EQ(top["runs"][0]["id"], id);
    EXPECT_EQ(board.Get("/api/runs?name=Cy")["runs"].size(), 0u);
}

// With no workers nothing sent here gets checked: Dee's runs stay pending, and the row written
// straight into the store is the one on the board.
TEST_P(BoardTest, ThePageEscapesAHostileNameAndTooManyRunsWait) {
    Board board(database_, {"--workers", "0", "--runs-per-minute", "3"});
    // Names the board takes cannot hold markup; one written into the store by
    // other means must still show as text.
    const std::string hostile = "<script>alert(1)</script>&\"'";
    // The doubled quote is SQL's way to write one inside a literal, so the stored name ends in a
    // single quote, as in hostile.
    ExecSql(database_,
            "INSERT INTO runs (id, name, name_key, key_hash, replay_hash, size, seconds, submitted, status, "
            "total, level) VALUES ('00000000000000aa', '" + std::string("<script>alert(1)</script>&\"''") +
                "', 'x', 'k', 'h', 1, 5, 1000000000, 'listed', 42, 1)");
    // seq was not given in the insert above, so it is copied from the stored row, which keeps the
    // two tables in agreement.
    ExecSql(database_, "INSERT INTO best (name_key, total, seq) SELECT name_key, total, seq FROM runs WHERE name_key = 'x'");
    auto res = board.Client().Get("/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->get_header_value("Content-Type").find("text/html"), std::string::npos);
    EXPECT_EQ(res->body.find(hostile), std::string::npos);
    EXPECT_EQ(res->body.find("<script"), std::string::npos);
    EXPECT_NE(res->body.find("&lt;script&gt;alert(1)&lt;/script&gt;&amp;&quot;&#39;"), std::string::npos) << res->body;
    const json top = board.Settled("/api/board", 1);
    ASSERT_EQ(top["runs"].size(), 1u) << top.dump();
    // The JSON carries the name as it was stored; escaping for HTML belongs to the page.
    EXPECT_EQ(top["runs"][0]["name"], hostile);

    // Three runs a minute from this address; the fourth waits.
    for (int i = 0; i < 3; ++i) {
        // Ending at frames 100, 110 and 120 makes three different replays. The same one again
        // would be answered as a known run.
        auto r = board.Send(EndedAt(Game().bytes, 100 + 10 * i), "Dee", kKeyB);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 202) << r->body;
    }
    auto over = board.Send(EndedAt(Game().bytes, 140), "Dee", kKeyB);
    ASSERT_TRUE(over);
    EXPECT_EQ(over->status, 429);
    // atoi gives 0 for a missing header, which the lower bound below catches.
    const int wait = std::atoi(over->get_header_value("Retry-After").c_str());
    EXPECT_GE(wait, 1);
    EXPECT_LE(wait, 60);
    // The fourth run, answered with 429, must not have been stored.
    EXPECT_EQ(board.Get("/api/runs?name=Dee")["runs"].size(), 3u);
}

// Three rounds start a board on the same database, send from three threads and kill it midway. A
// last board then has to produce and check every run whose id a sender received.
TEST_P(BoardTest, EveryRunAnsweredWith202SurvivesAKillAndIsChecked) {
    const std::string& bytes = Game().bytes;
    // Past the game's last frame EndedAt gives the game itself: the same run
    // again, which the board answers with the id it already gave.
    const std::uint32_t lastFrame = Decode(bytes).frameCount - 1;
    std::map<std::string, std::string> sent;  // id: bytes
    // Kept across rounds, so no ending frame is used twice and every new run is a different
    // replay.
    std::uint32_t next = 100;
    std::unique_ptr<Board> board;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        board = std::make_unique<Board>(database_, std::vector<std::string>{"--workers", "1", "--runs-per-minute", "100000"});
        // Guards next, sent and acceptedNow, which the senders share. It lives for one round, so
        // the senders must be joined before the round ends.
        std::mutex m;
        int acceptedNow = 0;
        std::atomic<bool> killing{false};
        std::vector<std::thread> senders;
        for (int t = 0; t < 3; ++t) {
            // t is captured by value because the loop changes it while the threads run.
            senders.emplace_back([&, t] {
                const std::string name = "Sender" + std::to_string(t);
                // The keys are 32 times 'a', 'b' or 'c', all hex digits. Each sender keeps its
                // own, since a name belongs to the key that first used it.
                const std::string key = std::string(32, static_cast<char>('a' + t));
                std::string run;
                for (;;) {
                    if (run.empty()) {
                        std::lock_guard<std::mutex> lock(m);
                        if (next >= lastFrame) {
                            ADD_FAILURE() << "no frames left for another run";
                            return;
                        }
                        run = EndedAt(bytes, next++);
                    }
                    auto res = board->Send(run, name, key);
                    // A run in flight at the kill may or may not have been stored. It is left out
                    // of sent, so nothing is asked of it later.
                    if (!res) {
                        if (!killing) ADD_FAILURE() << name << " lost the board before its kill: " << res.error();
                        return;
                    }
                    // A full queue holds the run back until the checker has taken some: the same run again.
                    if (res->status == 429) {
                        std::this_thread::sleep_for(20ms);
                        continue;
                    }
                    const std::string id = IdOf(res);
                    if (id.empty()) {
                        ADD_FAILURE() << name << ": " << res->status << " " << res->body;
                        return;
                    }
                    std::lock_guard<std::mutex> lock(m);
                    if (!sent.emplace(id, run).second) ADD_FAILURE() << "id " << id << " given to two runs";
                    ++acceptedNow;
                    run.clear();
                }
            });
        }
        // Killed while the runs come in, after a few more in each round; with
        // the queues full from earlier rounds those wait for the checker.
        const int wanted = 2 + 2 * round;
        const auto giveUp = std::chrono::steady_clock::now() + 120s;
        for (;;) {
            {
                // The lock is confined to this block; held through the sleep, it would stall the
                // senders being waited for.
                std::lock_guard<std::mutex> lock(m);
                if (acceptedNow >= wanted) break;
            }
            // Giving up still goes on to the kill and the joins, as destroying a joinable thread
            // would end the whole program. The shortfall is reported after them.
            if (std::chrono::steady_clock::now() > giveUp) break;
            std::this_thread::sleep_for(5ms);
        }
        // Set before the kill, so a sender whose connection breaks because of it sees true and
        // does not report a lost board.
        killing = true;
        board->Kill();
        // Joined before acceptedNow is read without the lock and before the next round replaces
        // the board the senders use.
        for (auto& s : senders) s.join();
        EXPECT_GE(acceptedNow, wanted) << board->Output();
    }
    board = std::make_unique<Board>(database_, std::vector<std::string>{"--workers", "2"});
    // The rounds want at least 2, 4 and 6 accepted runs, 12 together.
    ASSERT_GE(sent.size(), 12u);
    for (const auto& [id, run] : sent) {
        SCOPED_TRACE(id);
        // A longer wait than elsewhere, as a run may stand behind all those left over from the
        // three rounds.
        const json checked = board->WaitChecked(id, 300s);
        EXPECT_EQ(checked["status"], "listed") << checked.dump();
        auto replay = board->Client().Get(("/api/runs/" + id + "/replay").c_str());
        ASSERT_TRUE(replay);
        EXPECT_EQ(replay->body, run);
    }
    std::cout << sent.size() << " runs answered with 202 across three kills" << std::endl;
}

}  // namespace
