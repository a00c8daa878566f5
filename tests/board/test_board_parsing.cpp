// What the board takes from requests and from the check's output.
#include <gtest/gtest.h>

#include <signal.h>

#include <set>

#include "board/check_result.h"
#include "board/dates.h"
#include "board/ids.h"
#include "board/log.h"
#include "board/metrics.h"
#include "board/http.h"
#include "board/page_html.h"
#include "board/rate_limit.h"
#include "board/request.h"
#include "board/run_curve.h"
#include "board/curve_svg.h"
#include "board/world_reads.h"
#include "saves/check_record.h"
#include "tests/board/curve_svg.h"

// Checks the board's parsing and formatting functions by calling them directly, with no server or
// database, mostly through tables of inputs and expected results. The text readers are tested on
// both sides of their limits, and where a writer and a reader form a pair, one's output is fed to
// the other. The tests share no fixture. The exception to their independence is the list of
// addresses allowed to read metrics, which is held outside the test that fills it and has to be
// filled before it is queried.
TEST(BoardParsing, NamesKeysAndIds) {
    // A name holds 1 to 24 characters: the alphabet up to x passes and one more letter fails.
    // Bytes above ASCII have to form valid UTF-8, so the pair c3 a9 is accepted while a lone e9 is
    // not. Markup characters, slashes, control characters, quotes and percent signs are refused.
    const struct {
        const char* name;
        bool ok;
    } names[] = {{"Ann", true},         {"a", true},          {"Ann-Lee_2.0 x", true}, {"abcdefghijklmnopqrstuvwx", true},
                 {"", false},           {"abcdefghijklmnopqrstuvwxy", false},         {"<b>", false},
                 {"a/b", false},        {"a\tb", false},      {"a\nb", false},        {"\xc3\xa9", true},  {"\xe9", false},
                 {"it's", false},       {"a&b", false},       {"a%20b", false}};
    for (const auto& c : names) EXPECT_EQ(ValidBoardName(c.name), c.ok) << c.name;
    // The explicit length of 3 keeps the zero byte inside the string; built from the bare literal
    // it would end after the first letter and pass as a valid name.
    EXPECT_FALSE(ValidBoardName(std::string("a\0b", 3)));
    // The header's form of a name comes back whole through the board's decoding.
    for (const char* name : {"Ann Lee", "José Zoë", "Иван 3", "a_b.c-d"}) {
        // The encoded value may hold only ASCII letters, digits, space and a few marks, so a name
        // with accents or Cyrillic has to travel as percent escapes. UnescapePath must undo
        // exactly that, or a player's name would change on its way to the board.
        const std::string sent = NameHeaderValue(name);
        EXPECT_EQ(sent.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -_.%"),
                  std::string::npos) << sent;
        std::string back;
        EXPECT_TRUE(UnescapePath(sent, back));
        EXPECT_EQ(back, name);
    }
    // A space is sent as it is, not as %20 or a plus sign.
    EXPECT_EQ(NameHeaderValue("Ann Lee"), "Ann Lee");

    // A key is 32 to 128 hex digits in either case. Lengths 31 and 129 fail, and so does a string
    // of the right length with one character that is not a hex digit, such as the trailing space.
    const struct {
        std::string key;
        bool ok;
    } keys[] = {{std::string(32, 'a'), true},   {std::string(128, 'F'), true}, {std::string(31, 'a'), false},
                {std::string(129, 'a'), false}, {std::string(32, 'g'), false}, {std::string(31, 'a') + " ", false},
                {"", false}};
    for (const auto& c : keys) EXPECT_EQ(ValidBoardKey(c.key), c.ok) << c.key;

    // A run id is exactly 16 lower-case hex digits: upper case, 15 digits and 17 digits are all
    // refused, which also keeps path separators and dots out of an id.
    EXPECT_TRUE(IsValidRunId("0123456789abcdef"));
    for (const char* id : {"0123456789ABCDEF", "0123456789abcde", "0123456789abcdef0", "../../etc/passwd", ""})
        EXPECT_FALSE(IsValidRunId(id)) << id;
    EXPECT_TRUE(IsValidRunId(RandomRunId()));
    EXPECT_NE(RandomRunId(), RandomRunId());
    // Folding case gives names that differ only in capitals the same key.
    EXPECT_EQ(NameKey("AnN-x"), "ann-x");
}

// Covers two strict readers that take the whole text or refuse it. A count is plain digits from 0
// up to the caller's maximum, with no sign, space or exponent, and a number too long for the type
// is refused instead of wrapping. A listen address needs both a host and a port from 1 to 65535.
TEST(BoardParsing, CountsAndAddresses) {
    const struct {
        const char* text;
        long max;
        bool ok;
        long value;
    } counts[] = {{"0", 100, true, 0},     {"100", 100, true, 100}, {"101", 100, false, 0}, {"-1", 100, false, 0},
                  {"", 100, false, 0},     {"1e3", 5000, false, 0}, {" 1", 100, false, 0},  {"+1", 100, false, 0},
                  {"99999999999999999999", 999999999, false, 0}};
    for (const auto& c : counts) {
        // The starting value of -7 is not expected by any row, so an accepted count that was never
        // written would show up. For refused text only the return value is checked.
        long v = -7;
        EXPECT_EQ(ParseCount(c.text, c.max, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    const struct {
        const char* text;
        bool ok;
        const char* host;
        int port;
    } listens[] = {{"127.0.0.1:8090", true, "127.0.0.1", 8090}, {"0.0.0.0:1", true, "0.0.0.0", 1},
                   {"[::1]:80", true, "::1", 80},               {"localhost:65535", true, "localhost", 65535},
                   {"127.0.0.1", false, "", 0},                 {":80", false, "", 0},
                   {"host:0", false, "", 0},                    {"host:65536", false, "", 0},
                   {"host:", false, "", 0},                     {"[::1:80", false, "", 0}};
    // Brackets mark an IPv6 host and are stripped, so [::1]:80 gives host ::1 and port 80. An
    // unclosed bracket is refused, not read as a host name.
    for (const auto& c : listens) {
        std::string host;
        int port = 0;
        EXPECT_EQ(ParseListen(c.text, host, port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
}

// A run is listed only when the check's exit and its written record both say so. The table pairs
// ways for the process to end with records that agree, disagree or are malformed, and pins which
// side decides.
TEST(BoardParsing, TheCheckOutcomeIsItsRecordWhereItsEndAgrees) {
    // A complete record, reused below with bad ends to show that a good record alone does not get
    // a run listed.
    const std::string listed = "verdict=listed\nlevel=3\ncleared=2\ntotal=1234\nrank=0\nopening=0123456789abcdef\n"
                               "play=0,0,0,3,3 5,5,0,3,3 5,5,0,4,3 \n";
    const struct {
        const char* what;
        // The values are, in order, whether the wall time ran out, the exit status, and the signal
        // that ended the process. The status is -1 in the rows where a signal ended it.
        sCheckEnd end;
        std::string record;
        bool listed;
        eRunRefusal refusal;
        const char* detail;
        long total;
    } cases[] = {
        {"listed", {false, 0, 0}, listed, true, eRunRefusal::kNone, "", 1234},
        {"keys in any order, unknown ones passed over, CRLF",
         {false, 0, 0}, "total=7\r\nfeatures=1 2 3\r\ncleared=0\r\nlevel=1\r\nverdict=listed\r\n", true,
         eRunRefusal::kNone, "", 7},
        {"no record", {false, 0, 0}, "", false, eRunRefusal::kNoResult, "", 0},
        {"old result line", {false, 0, 0}, "result: level 3 cleared 2 total 1234 rank 0\n", false,
         eRunRefusal::kNoResult, "", 0},
        {"negative total", {false, 0, 0}, "verdict=listed\nlevel=3\ncleared=2\ntotal=-5\n", false,
         eRunRefusal::kNoResult, "", 0},
        {"no level", {false, 0, 0}, "verdict=listed\ncleared=2\ntotal=5\n", false, eRunRefusal::kNoResult, "", 0},
        {"a key twice", {false, 0, 0}, listed + "total=99999\n", false, eRunRefusal::kNoResult, "", 0},
        {"a figure with words", {false, 0, 0}, "verdict=listed\nlevel=3\ncleared=2\ntotal=5 points\n", false,
         eRunRefusal::kNoResult, "", 0},
        {"listed by a check that said it diverged", {false, 1, 0}, listed, false, eRunRefusal::kDiverged, "", 0},
        {"refused by a check that ended well", {false, 0, 0}, "verdict=diverged\nframe=9\n", false,
         eRunRefusal::kNoResult, "", 0},
        {"diverged", {false, 1, 0}, "verdict=diverged\nframe=812\n", false, eRunRefusal::kDiverged, "812", 0},
        {"stopped short", {false, 1, 0}, "verdict=diverged\n", false, eRunRefusal::kDiverged, "", 0},
        {"other version", {false, 2, 0}, "verdict=other-version\ndetail=recorded by glowchain 0.9\n", false,
         eRunRefusal::kOtherVersion, "", 0},
        {"other levels", {false, 2, 0}, "verdict=other-levels\n", false, eRunRefusal::kOtherLevels, "", 0},
        {"damaged", {false, 2, 0}, "verdict=damaged\ndetail=damaged: cut short\n", false, eRunRefusal::kDamaged,
         "damaged: cut short", 0},
        {"refused without a record", {false, 2, 0}, "", false, eRunRefusal::kDamaged, "", 0},
        {"unknown verdict", {false, 2, 0}, "verdict=splendid\n", false, eRunRefusal::kDamaged, "", 0},
        {"crash", {false, -1, 11}, listed, false, eRunRefusal::kCrashed, "11", 0},
        {"out of CPU time", {false, -1, SIGXCPU}, "", false, eRunRefusal::kOverTime, "", 0},
        {"out of wall time", {true, -1, 9}, listed, false, eRunRefusal::kOverTime, "", 0},
        {"odd status", {false, 3, 0}, listed, false, eRunRefusal::kCheckFailed, "3", 0},
    };
    // The end is judged before the record. Running out of wall time wins over everything, then a
    // signal, where SIGXCPU means over time and 11 means a crash with detail "11". Then the status
    // limits what the record may say: 0 needs a well-formed listed record or the result is
    // kNoResult, 1 is kDiverged whatever the verdict, 2 takes the verdict's kind and falls back to
    // kDamaged, and 3 is kCheckFailed with detail "3".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const sCheckOutcome o = ReadCheckOutcome(c.end, c.record);
        EXPECT_EQ(o.listed, c.listed);
        EXPECT_EQ(o.refusal, c.refusal);
        EXPECT_EQ(o.detail, c.detail);
        // A refused run reports a total of 0 even if its record carried one, as the crash row does
        // with 1234.
        EXPECT_EQ(o.total, c.total);
        // A listed run's play: three seconds, something done in one of them.
        EXPECT_EQ(o.play.seconds, c.listed && c.record == listed ? 3 : 0);
        // The other listed row has no play line, so its play stays empty; its features key is one
        // of the unknown keys and does not fill this list.
        EXPECT_EQ(o.play.features.size(), c.listed && c.record == listed ? 1u : 0u);
    }
    // A detail is kept only as printable text, and short.
    const sCheckOutcome o =
        ReadCheckOutcome({false, 2, 0}, "verdict=damaged\ndetail=\x1b[31m<b>" + std::string(1000, 'x') + "\n");
    // The escape byte would let a stored detail steer a terminal that prints it. The 1000 letters
    // after it push the text past kCheckDetailLimit, so both the filter and the cut are exercised.
    EXPECT_EQ(o.detail.find('\x1b'), std::string::npos);
    EXPECT_LE(o.detail.size(), kCheckDetailLimit);
    // What the game writes reads back as it was.
    sCheckRecord written;
    written.verdict = eCheckKind::kDiverged;
    // Four billion is above the signed 32-bit maximum of 2147483647, so a frame narrowed on
    // writing or reading would come back changed.
    written.frame = 4000000000LL;
    written.opening = "00000000ffffffff";
    sCheckRecord read;
    ASSERT_TRUE(ReadCheckRecord(WriteCheckRecord(written), read));
    EXPECT_EQ(read.verdict, eCheckKind::kDiverged);
    EXPECT_EQ(read.frame, 4000000000LL);
    EXPECT_EQ(read.opening, "00000000ffffffff");
}

// Each kind is stored as its own token and shown in words of its own; an old
// board's words are shown as they were.
TEST(BoardParsing, RefusalKindsHaveTokensAndWords) {
    std::set<std::string> tokens;
    // The loop relies on the refusal kinds having consecutive values with kDiverged first and
    // kOther last. A kind added between them is covered without touching this test; one added
    // after kOther is not.
    for (int k = static_cast<int>(eRunRefusal::kDiverged); k <= static_cast<int>(eRunRefusal::kOther); ++k) {
        const eRunRefusal kind = static_cast<eRunRefusal>(k);
        const std::string token = RefusalToken(kind);
        EXPECT_FALSE(token.empty()) << k;
        // The insert reports false for a token already seen. Two kinds sharing a token could not
        // be told apart once stored.
        EXPECT_TRUE(tokens.insert(token).second) << token;
        EXPECT_EQ(RefusalOfToken(token), kind) << token;
        // The words must stand without a detail, since several refusals leave it empty.
        EXPECT_FALSE(RefusalWords(kind, "").empty()) << token;
    }
    // An unknown token maps to kOther instead of failing, so a board can still read rows holding
    // kinds it does not know.
    EXPECT_EQ(RefusalOfToken("of a newer board"), eRunRefusal::kOther);
    // The words a player reads (the page and the API show these).
    EXPECT_EQ(RefusalWords(eRunRefusal::kDiverged, "812"), "replay diverged at frame 812");
    EXPECT_EQ(RefusalWords(eRunRefusal::kDamaged, "damaged: cut short"),
              "not a replay the game can play: damaged: cut short");
    EXPECT_EQ(RefusalWords(eRunRefusal::kAnotherPlayer, ""), "this run is another player's run");
    EXPECT_EQ(RefusalWords(eRunRefusal::kOther, "as an old board said"), "as an old board said");
}

TEST(BoardParsing, HtmlEscapeAndDates) {
    // The ampersands that the escapes themselves bring in must not be escaped again: a less-than
    // sign becomes &lt; and not &amp;lt;. Both kinds of quote are escaped, so the result also fits
    // inside an attribute value.
    EXPECT_EQ(HtmlEscape("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
    EXPECT_EQ(HtmlEscape("Ann"), "Ann");
    EXPECT_EQ(UtcDate(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(UtcDate(1796500000), "2026-12-05T19:46:40Z");
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(BoardParsing, MetricsGoOnlyToLoopbackAndTheAddressesNamed) {
    // These calls add to a list that MetricsAllowed consults later, so they must come before the
    // table. They are asserts because the allowed rows mean nothing if an address was not taken.
    ASSERT_TRUE(MetricsAllowFrom("192.0.2.7"));
    // Written differently from the 2001:db8::1 in the table, so the match has to be on the address
    // and not on its spelling.
    ASSERT_TRUE(MetricsAllowFrom("2001:DB8::0:1"));
    // Only single addresses are accepted; a network range, a host name or empty text is refused.
    EXPECT_FALSE(MetricsAllowFrom("192.0.2.0/24"));
    EXPECT_FALSE(MetricsAllowFrom("example.org"));
    EXPECT_FALSE(MetricsAllowFrom(""));
    const struct {
        const char* address;
        bool forwarded;
        bool allowed;
    } cases[] = {
        {"127.0.0.1", false, true},       {"127.8.9.10", false, true},      {"::1", false, true},
        {"::ffff:127.0.0.1", false, true}, {"192.0.2.7", false, true},      {"::ffff:192.0.2.7", false, true},
        {"2001:db8::1", false, true},      {"192.0.2.8", false, false},     {"10.0.0.1", false, false},
        {"::2", false, false},             {"", false, false},              {"localhost", false, false},
        // Through a proxy on this machine: anyone's request.
        {"127.0.0.1", true, false},        {"192.0.2.7", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MetricsAllowed(c.address, c.forwarded), c.allowed) << c.address << " forwarded " << c.forwarded;
}

TEST(BoardParsing, LogLinesAreKeyValueWithQuotedValues) {
    // Simple values stay bare, and fields keep the order they were given. LogSeconds prints three
    // decimals, so 1.25 becomes 1.250.
    EXPECT_EQ(LogLine("checked", {{"run", "0123456789abcdef"}, {"verdict", "listed"}, {"seconds", LogSeconds(1.25)}}),
              "glowchain-board: event=checked run=0123456789abcdef verdict=listed seconds=1.250");
    EXPECT_EQ(LogLine("checked", {{"reason", "replay diverged at frame 60"}}),
              "glowchain-board: event=checked reason=\"replay diverged at frame 60\"");
    // A value from outside cannot forge a field or a line.
    EXPECT_EQ(LogLine("store_error", {{"error", "a=b \"c\"\\\nevent=x"}, {"empty", ""}}),
              "glowchain-board: event=store_error error=\"a=b \\\"c\\\"\\\\\\x0aevent=x\" empty=\"\"");
}

TEST(BoardParsing, ClientsBehindProxiesAndByTheirNetwork) {
    const struct {
        const char* address;
        const char* key;
    } keys[] = {{"198.51.100.7", "198.51.100.7"},
                {"::ffff:198.51.100.7", "198.51.100.7"},
                {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
                {"[2001:DB8:1:2::9]", "2001:db8:1:2::/64"},
                {" 10.0.0.1 ", "10.0.0.1"},
                {"unknown", ""},
                {"198.51.100.7:80", ""},
                {"", ""}};
    // An IPv6 address is cut to its /64 network, since one client commonly holds a whole /64 and
    // could otherwise appear under a new key for each address. Mapped IPv4 becomes plain IPv4, and
    // brackets and outer spaces are dropped. Text that is not a bare address, including one with a
    // port, gives an empty key.
    for (const auto& c : keys) EXPECT_EQ(AddressKey(c.address), c.key) << c.address;

    const std::vector<std::string> proxies = {"127.0.0.1", "10.0.0.2"};
    const struct {
        const char* peer;
        const char* forwarded;
        const char* client;
    } chains[] = {{"198.51.100.7", "203.0.113.5", "198.51.100.7"},  // not a proxy: its own address
                  {"127.0.0.1", "203.0.113.5", "203.0.113.5"},
                  {"127.0.0.1", "1.2.3.4, 203.0.113.5", "203.0.113.5"},
                  {"127.0.0.1", "203.0.113.5, 10.0.0.2", "203.0.113.5"},
                  {"127.0.0.1", "10.0.0.2,127.0.0.1", "10.0.0.2"},
                  {"127.0.0.1", "", "127.0.0.1"},
                  {"127.0.0.1", "forged, ", "127.0.0.1"},
                  {"127.0.0.1", "2001:db8::1", "2001:db8::1"}};
    for (const auto& c : chains)
        EXPECT_EQ(ForwardedClient(c.peer, c.forwarded, proxies), c.client) << c.peer << " / " << c.forwarded;
}

// A single star captures one non-empty segment and never crosses a slash, while a double star
// captures the whole non-empty rest, slashes included. The pattern has to cover the entire path,
// so "/" does not match "/x".
TEST(BoardParsing, RoutesTakeTheirSegments) {
    const struct {
        const char* pattern;
        const char* path;
        bool match;
        std::vector<std::string> captures;
    } cases[] = {{"/api/runs/*", "/api/runs/abc", true, {"abc"}},
                 {"/api/runs/*", "/api/runs/", false, {}},
                 {"/api/runs/*", "/api/runs/a/replay", false, {}},
                 {"/api/runs/*/replay", "/api/runs/a/replay", true, {"a"}},
                 {"/", "/", true, {}},
                 {"/", "/x", false, {}},
                 {"/play/**", "/play/a/b.js", true, {"a/b.js"}},
                 {"/play/**", "/play/", false, {}},
                 {"/runs/**", "/runs/0123456789abcdef", true, {"0123456789abcdef"}},
                 {"/runs/**", "/runs/a/b", true, {"a/b"}},
                 {"/runs/**", "/runs/", false, {}}};
    for (const auto& c : cases) {
        std::vector<std::string> matches;
        EXPECT_EQ(MatchRoute(c.pattern, c.path, matches), c.match) << c.pattern << " " << c.path;
        if (c.match) {
            // The first element is skipped and the captures follow it, as in a regex match. A
            // successful match must therefore fill at least one element even when the pattern has
            // no star, or begin() + 1 would run past the end.
            EXPECT_EQ(std::vector<std::string>(matches.begin() + 1, matches.end()), c.captures);
        }
    }
}

// Days start at midnight UTC and weeks on Monday at midnight UTC. The start itself belongs to the
// period, so one second before Monday still falls in the previous week.
TEST(BoardParsing, PeriodsByTheUtcClock) {
    // 2026-12-14 was a Monday.
    const std::int64_t monday = 1797206400;
    // The rows below are offsets from this moment, so the test stops here if it is not a midnight.
    ASSERT_EQ(UtcDate(monday), "2026-12-14T00:00:00Z");
    const struct {
        std::int64_t now;
        eBoardPeriod period;
        std::int64_t start;
    } cases[] = {
        {monday, eBoardPeriod::kDay, monday},
        {monday, eBoardPeriod::kWeek, monday},
        {monday - 1, eBoardPeriod::kWeek, monday - 7 * 86400},
        {monday - 1, eBoardPeriod::kDay, monday - 86400},
        {monday + 6 * 86400 + 86399, eBoardPeriod::kWeek, monday},
        {monday + 7 * 86400, eBoardPeriod::kWeek, monday + 7 * 86400},
        {monday + 3 * 86400 + 5, eBoardPeriod::kDay, monday + 3 * 86400},
        {monday + 12345, eBoardPeriod::kAll, 0},
        {0, eBoardPeriod::kWeek, -3 * 86400},
    };
    // The last row is the delicate one: time 0 was a Thursday, so its week starts three days
    // earlier, at a negative time. Rounding toward zero or clamping at 0 would break it. For kAll
    // the start is 0 whatever the clock says.
    for (const auto& c : cases) EXPECT_EQ(BoardPeriodStart(c.period, c.now), c.start) << c.now;
    for (const char* text : {"all", "week", "day"}) {
        eBoardPeriod p = eBoardPeriod::kAll;
        EXPECT_TRUE(ParseBoardPeriod(text, p));
        EXPECT_STREQ(BoardPeriodName(p), text);
    }
    eBoardPeriod p = eBoardPeriod::kDay;
    for (const char* text : {"", "Day", "month", "all "}) EXPECT_FALSE(ParseBoardPeriod(text, p)) << text;
    // Refused text leaves the caller's period as it was.
    EXPECT_EQ(p, eBoardPeriod::kDay);
}

// A run's curve from its check's play line: a point at the click, one each
// second the line holds and the run's own end; kept only in form.
TEST(BoardParsing, ARunsCurveIsItsChecksSecondsAndItsEnd) {
    // Three seconds; level 2 (1 on the line) reached in the third.
    const std::string text = "verdict=listed\nplay=10,1,0,3,3 20,2,0,3,3 300,4,1,4,3 \n";
    // The arguments after the text are the run's total, level and length in milliseconds. Each
    // entry on the line gives a point with its first number as the total and its third plus one as
    // the level, so "300,4,1,4,3" becomes total 300 at level 2. The 3600 ms hold three whole
    // seconds, which matches the three entries, and the end is added as a fifth point.
    const sRunCurve curve = CurveOfCheck(text, 335, 2, 3600);
    const std::vector<std::vector<int>> want = {{0, 0, 1}, {1000, 10, 1}, {2000, 20, 1}, {3000, 300, 2}, {3600, 335, 2}};
    ASSERT_EQ(curve.points.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(curve.points[i].ms, want[i][0]) << i;
        EXPECT_EQ(curve.points[i].total, want[i][1]) << i;
        EXPECT_EQ(curve.points[i].level, want[i][2]) << i;
    }
    const std::vector<sLevelTime> levels = CurveLevelTimes(curve);
    // Level 1 gets no entry, as the run starts there; a level's time is that of the first point
    // showing it.
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].level, 2);
    EXPECT_EQ(levels[0].ms, 3000);
    // An end on a whole second is that second's point, with the run's own figures.
    const sRunCurve onTheSecond = CurveOfCheck(text, 301, 2, 3000);
    ASSERT_EQ(onTheSecond.points.size(), 4u);
    EXPECT_EQ(onTheSecond.points.back().total, 301);
    // Past the last level the line runs one level further than the run reached.
    EXPECT_EQ(CurveOfCheck("play=5,0,5,0,0 \n", 5, 5, 1500).points[1].level, 5);

    // A line that does not cover the run, or an end out of range: no curve.
    const struct {
        const char* what;
        std::string text;
        long total;
        int level;
        std::int64_t ms;
    } none[] = {
        {"cut short", "play=10,1,0,3,3 20,2,0,3,3 \n", 335, 2, 3600},
        {"longer than the run", text, 335, 2, 2999},
        {"an entry out of form", "play=10,1,0,3,3 20,x,0,3,3 300,4,1,4,3 \n", 335, 2, 3600},
        {"no play line", "verdict=listed\n", 335, 2, 3600},
        {"no played time", text, 335, 2, -1},
        {"a game longer than any", "play=\n", 335, 2, 400000},
        {"a total out of range", text, -1, 2, 3600},
        {"no level", text, 335, 0, 3600},
    };
    // The entry count must equal the whole seconds played: 3600 ms needs three, so two are too
    // few, and 2999 ms needs two, so three are too many. One bad entry drops the whole curve, not
    // just its own point.
    for (const auto& c : none) EXPECT_TRUE(CurveOfCheck(c.text, c.total, c.level, c.ms).points.empty()) << c.what;

    // Stored and read back the same; anything else reads as no curve.
    const std::string bytes = EncodeCurve(curve);
    sRunCurve back;
    ASSERT_TRUE(DecodeCurve(bytes, back));
    // Comparing the bytes again covers the time, total and level of every point at once.
    EXPECT_EQ(EncodeCurve(back), bytes);
    // Copies the stored form and alters one byte. The form has a four-byte head, "C1" and a
    // little-endian count, followed by ten bytes per point: time from offset 0, total from offset
    // 4, level from offset 8. Setting byte 1 of the third point's time to 0 turns 2000 (0x07D0)
    // into 208, which is before the second point's 1000.
    auto changed = [&](std::size_t at, char to) {
        std::string b = bytes;
        b[at] = to;
        return b;
    };
    const struct {
        const char* what;
        std::string bytes;
    } broken[] = {
        {"empty", ""},
        {"another form", "C2" + bytes.substr(2)},
        {"cut short", bytes.substr(0, bytes.size() - 1)},
        {"one byte more", bytes + "x"},
        {"no points", std::string("C1\0\0", 4)},
        {"a count that is not the bytes'", changed(2, 4)},
        {"a first point after the click", changed(4, 1)},
        {"a time going back", changed(4 + 10 * 2 + 1, 0)},
        {"a total beyond range", changed(4 + 10 + 7, '\x80')},
        {"level 0", changed(4 + 10 + 8, 0)},
    };
    for (const auto& c : broken) {
        sRunCurve read;
        // Points are put in beforehand so that the check for emptiness proves a failed decode
        // clears what the caller had.
        read.points.resize(3);
        EXPECT_FALSE(DecodeCurve(c.bytes, read)) << c.what;
        EXPECT_TRUE(read.points.empty()) << c.what;
    }
    // The most points a game has, and one more.
    sRunCurve longest;
    // The times rise by 700 ms so that the order is valid, leaving the number of points as the
    // only thing that decides between this curve and the one with a point more.
    for (std::size_t i = 0; i < kMostCurvePoints; ++i) longest.points.push_back({static_cast<std::int32_t>(i * 700), 1, 1});
    EXPECT_TRUE(DecodeCurve(EncodeCurve(longest), back));
    longest.points.push_back({static_cast<std::int32_t>(kMostCurvePoints * 700), 1, 1});
    EXPECT_FALSE(DecodeCurve(EncodeCurve(longest), back));
}

// The picture: each curve's points as they are, in the plot's own units, on
// axes of the game's length and the higher curve's top, levels marked.
TEST(BoardParsing, TheCurvesPictureDrawsBothCurvesOnOneScale) {
    sRunCurve run, other;
    // The total drops from 120 to 90 on purpose: a curve may fall, and the picture must show it
    // falling.
    run.points = {{0, 0, 1}, {1000, 120, 1}, {2000, 90, 2}, {150000, 2000, 3}, {306250, 4400, 3}};
    other.points = {{0, 0, 1}, {1000, 300, 2}, {305900, 9100, 2}};
    // The label is passed in already escaped and has to appear unchanged; escaping it again would
    // show the reader &amp; in place of an ampersand.
    const std::string svg = CurveSvg(run, &other, "first place: A&amp;B (9100)");
    EXPECT_EQ(DrawnCurves(svg), 2u);
    const std::vector<sDrawnPoint> drawn = DrawnCurve(svg, "run");
    ASSERT_EQ(drawn.size(), run.points.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_DOUBLE_EQ(drawn[i].seconds, run.points[i].ms / 1000.0) << i;
        EXPECT_EQ(drawn[i].total, run.points[i].total) << i;
    }
    EXPECT_EQ(DrawnCurve(svg, "other").back(), (sDrawnPoint{305.9, 9100}));
    // The game's 306 s across, whatever frame ended it.
    EXPECT_EQ(DrawnAxes(svg), (std::pair<double, long>{306, 9100}));
    // A mark is a level and the second it was reached: the point at 150000 ms is the first with
    // level 3, giving {3, 150}. The starting level has no mark.
    EXPECT_EQ(DrawnLevels(svg, "run-level"), (std::vector<std::pair<int, double>>{{2, 2}, {3, 150}}));
    EXPECT_EQ(DrawnLevels(svg, "other-level"), (std::vector<std::pair<int, double>>{{2, 1}}));
    EXPECT_NE(svg.find("first place: A&amp;B (9100)"), std::string::npos);
    // Alone, and a run of no points at all: the game's length and a top of 1.
    const std::string alone = CurveSvg(sRunCurve{{{0, 0, 1}, {1000, 0, 1}}}, nullptr, "");
    EXPECT_EQ(DrawnCurves(alone), 1u);
    EXPECT_EQ(DrawnAxes(alone), (std::pair<double, long>{306, 1}));
}
