// Whose run a run is: the fair queue and its bounds; names that look like
// another key's (a run is its play: test_board_copies.cpp).
#include <algorithm>

#include "board/ids.h"
#include "board/queue.h"
#include "board/request.h"
#include "io/hex.h"
#include "tests/board/board_fixture.h"

namespace fs = std::filesystem;

namespace {

// The run ids in the order a board's log says it began checking them.
std::vector<std::string> CheckOrder(const std::string& log) {
    std::vector<std::string> ids;
    const std::string mark = "event=check_started worker=0 run=";
    for (std::size_t at = 0; (at = log.find(mark, at)) != std::string::npos; at += mark.size())
        ids.push_back(log.substr(at + mark.size(), kRunIdLength));
    return ids;
}

TEST_P(BoardTest, PendingRunsAreTakenInTurnBoundedPerKeyAndAddressAndRefusedReplaysGoAfterADay) {
    const std::string& bytes = Game().bytes;
    std::vector<std::string> annIds;
    std::string bobId, refusedId;
    const std::string cyKey = "c0ffee" + kKeyA.substr(6);
    // A refused run's replay goes to its sender only.
    const httplib::Headers cy = {{"X-Glowchain-Key", cyKey}};
    {
        // Nothing checks here: the runs wait.
        Board board(database_, {"--workers", "0", "--runs-per-minute", "1000"});
        for (int i = 0; i < kPendingPerKey; ++i) {
            annIds.push_back(IdOf(board.Send(EndedAt(bytes, 100 + i), "Ann", kKeyA)));
            ASSERT_NE(annIds.back(), "") << i;
        }
        auto sixth = board.Send(EndedAt(bytes, 200), "Ann", kKeyA);
        ASSERT_TRUE(sixth);
        EXPECT_EQ(sixth->status, 429) << sixth->body;
        EXPECT_EQ(sixth->get_header_value("Retry-After"), std::to_string(kPendingRetryAfterSeconds));
        bobId = IdOf(board.Send(EndedAt(bytes, 300), "Bob", kKeyB));
        ASSERT_NE(bobId, "");
        // A replay the check refuses: its last digest changed.
        sReplay spoiled = Decode(EndedAt(bytes, 250));
        spoiled.checks.back().digest ^= 1;
        refusedId = IdOf(board.Send(EncodeReplay(spoiled), "Cy", cyKey));
        ASSERT_NE(refusedId, "");
        // Up to 20 from one address, whatever the keys.
        int answered = 7;
        for (int k = 0; answered < kPendingPerAddress; ++k) {
            char key[40];
            std::snprintf(key, sizeof key, "%032x", 0xabc000 + k);
            for (int i = 0; i < 2 && answered < kPendingPerAddress; ++i, ++answered)
                ASSERT_NE(IdOf(board.Send(EndedAt(bytes, 400 + 2 * k + i), "Many" + std::to_string(k), key)), "");
        }
        auto full = board.Send(EndedAt(bytes, 500), "Dee", "dee0" + kKeyB.substr(4));
        ASSERT_TRUE(full);
        EXPECT_EQ(full->status, 429) << full->body;
        EXPECT_NE(full->body.find("address"), std::string::npos) << full->body;
        EXPECT_EQ(board.Stop(), 0);
    }
    {
        Board board(database_, {"--workers", "1", "--runs-per-minute", "1000"});
        ASSERT_EQ(board.WaitChecked(annIds.back())["status"], "listed") << board.Output();
        ASSERT_EQ(board.WaitChecked(refusedId)["status"], "refused") << board.Output();
        const std::vector<std::string> order = CheckOrder(board.Output());
        ASSERT_GE(order.size(), 3u) << board.Output();
        // Ann's first; once it is listed Ann has played, and no fresh key holds
        // back her others; then the fresh keys of the one address in turn.
        EXPECT_EQ(order[0], annIds[0]);
        const auto at = [&](const std::string& id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
        EXPECT_LT(at(annIds[1]), at(bobId));
        EXPECT_LT(at(annIds.back()), at(bobId));
        EXPECT_LT(at(bobId), at(refusedId));
        auto kept = board.Client().Get(("/api/runs/" + refusedId + "/replay").c_str(), cy);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->status, 200) << "refused, but not a day ago";
        EXPECT_EQ(board.Stop(), 0);
    }
    // A day after its verdict its bytes go, at the board's next start; the refusal stays.
    ExecSql(database_, "UPDATE runs SET checked = 1 WHERE id = '" + refusedId + "'");
    Board board(database_, {"--workers", "1", "--runs-per-minute", "1000"});
    auto gone = board.Client().Get(("/api/runs/" + refusedId + "/replay").c_str(), cy);
    for (int i = 0; i < 50 && gone && gone->status == 200; ++i) {
        std::this_thread::sleep_for(100ms);
        gone = board.Client().Get(("/api/runs/" + refusedId + "/replay").c_str(), cy);
    }
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->status, 410) << gone->body;
    const json refused = board.Get("/api/runs/" + refusedId);
    EXPECT_EQ(refused["status"], "refused");
    EXPECT_EQ(refused.value("refusal", ""), "diverged") << refused.dump();
    auto listed = board.Client().Get(("/api/runs/" + annIds[0] + "/replay").c_str());
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->status, 200);
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

TEST_P(BoardTest, ANameThatLooksLikeAnotherKeysIsTakenAndAKeyHoldsThreeNames) {
    Board board(database_, {"--workers", "1", "--runs-per-minute", "1000"});
    const std::string& bytes = Game().bytes;
    const std::string keyC(32, 'c'), keyD(32, 'd');
    int frame = 100;
    // Names beyond ASCII go %XX-escaped, as the game and the page send them.
    auto send = [&](const std::string& name, const std::string& key) {
        const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
        return board.Send(EndedAt(bytes, static_cast<std::uint32_t>(frame++)), ascii ? name : QueryValue(name), key);
    };
    for (const auto& [name, key] : std::vector<std::pair<std::string, std::string>>{
             {"Alice", kKeyA}, {"Ca rol", kKeyA}, {"Mary", keyC}, {"Wendy", keyC}, {"pay", keyC}, {"José", keyD},
             {"Ελένη", keyD}})
        ASSERT_EQ(send(name, key)->status, 202) << name;
    const struct {
        const char* name;
        int status;
        const char* says;
    } cases[] = {
        {"AIice", 409, "held by another key"},  // capital i
        {"A1ice", 409, "held by another key"},
        {"ALICE", 409, "held by another key"},
        {"Alice.", 409, "held by another key"},  // separators at the ends
        {".Alice", 409, "held by another key"},
        {"_Alice-", 409, "held by another key"},
        {"Ca-rol", 409, "held by another key"},
        {"Ca_.rol", 409, "held by another key"},
        {"rnary", 409, "held by another key"},  // rn and m
        {"VVendy", 409, "held by another key"},  // VV and W
        {"р\xd0\xb0у", 409, "held by another key"},  // all Cyrillic
        {"JOSÉ", 409, "held by another key"},
        {"ΕΛΈΝΗ", 409, "held by another key"},
        {"\xd0\x90lice", 400, "one script"},  // a Cyrillic A among Latin letters
        {"Jose\xcc\x81", 400, "X-Glowchain-Name"},  // the accent apart from its letter
        {"Ca  rol", 400, "X-Glowchain-Name"},  // (HTTP trims a header's ends itself)
        {"%zz", 400, "X-Glowchain-Name"},
        {"Bob", 202, ""},
        {"Jose", 202, ""},  // an accent is seen
    };
    for (const auto& c : cases) {
        auto res = send(c.name, kKeyB);
        ASSERT_TRUE(res) << c.name;
        EXPECT_EQ(res->status, c.status) << c.name << ": " << res->body;
        EXPECT_NE(res->body.find(c.says), std::string::npos) << c.name << ": " << res->body;
    }
    // The name comes back as it was sent, in UTF-8.
    const json runs = board.Get("/api/runs?name=" + QueryValue("José"));
    ASSERT_FALSE(runs["runs"].empty());
    EXPECT_EQ(runs["runs"][0]["name"], "José");
    // The owner may hold a look-alike of its own, up to three names.
    EXPECT_EQ(send("AIice", kKeyA)->status, 202);
    auto fourth = send("Dora", kKeyA);
    ASSERT_TRUE(fourth);
    EXPECT_EQ(fourth->status, 409) << fourth->body;
    EXPECT_EQ(json::parse(fourth->body)["error"], "this key holds 3 names already; send under one of them");
    // Its names still take its runs; the refused name was not kept for it.
    EXPECT_EQ(send("Alice", kKeyA)->status, 202);
    EXPECT_EQ(send("Dora", kKeyB)->status, 202);
    EXPECT_EQ(board.Stop(), 0) << board.Output();
}

}  // namespace

// A refused run owns no play: its bytes, were they served to anyone, could be
// sent again under another key and listed as that key's. They are kept for the
// sender to see why, and served to no one else.
TEST_P(BoardTest, ARefusedRunsReplayIsServedOnlyToItsSender) {
    Board board(database_, {"--workers", "1", "--runs-per-minute", "1000"});
    sReplay spoiled = Decode(EndedAt(Game().bytes, 260));
    spoiled.checks.back().digest ^= 1;
    const std::string bytes = EncodeReplay(spoiled);
    const std::string refusedId = IdOf(board.Send(bytes, "Cy", kKeyA));
    const std::string listedId = IdOf(board.Send(Game().bytes, "Dee", kKeyB));
    ASSERT_NE(refusedId, "");
    ASSERT_NE(listedId, "");
    ASSERT_EQ(board.WaitChecked(refusedId)["status"], "refused") << board.Output();
    ASSERT_EQ(board.WaitChecked(listedId)["status"], "listed") << board.Output();
    const struct {
        const char* who;
        httplib::Headers headers;
        int refused, listed;
    } askers[] = {
        {"no key", {}, 403, 200},
        {"another player's key", {{"X-Glowchain-Key", kKeyB}}, 403, 200},
        {"no key the board takes", {{"X-Glowchain-Key", "zz"}}, 403, 200},
        {"its key in capitals", {{"X-Glowchain-Key", "0123456789ABCDEF0123456789ABCDEF"}}, 200, 200},
        {"its sender", {{"X-Glowchain-Key", kKeyA}, {"X-Glowchain-Name", "Cy"}}, 200, 200},
    };
    for (const auto& a : askers) {
        for (const char* method : {"GET", "HEAD"}) {
            SCOPED_TRACE(std::string(a.who) + " " + method);
            httplib::Client client = board.Client();
            auto refused = std::string(method) == "GET" ? client.Get(("/api/runs/" + refusedId + "/replay").c_str(), a.headers)
                                                        : client.Head(("/api/runs/" + refusedId + "/replay").c_str(), a.headers);
            auto listed = client.Get(("/api/runs/" + listedId + "/replay").c_str(), a.headers);
            ASSERT_TRUE(refused);
            ASSERT_TRUE(listed);
            EXPECT_EQ(refused->status, a.refused) << refused->body;
            EXPECT_EQ(listed->status, a.listed);
            if (refused->status == 200 && std::string(method) == "GET") {
                EXPECT_EQ(refused->body, bytes);
            }
            if (refused->status == 403) {
                EXPECT_EQ(refused->body.find(bytes.substr(0, 8)), std::string::npos);
            }
        }
    }
    // Its refusal and reason are still for everyone to read.
    const json run = board.Get("/api/runs/" + refusedId);
    EXPECT_EQ(run["status"], "refused");
    EXPECT_EQ(run.value("refusal", ""), "diverged");
}
