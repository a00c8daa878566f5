// Feeds arbitrary bytes to what the board takes from a request (names, keys,
// run ids, the path and query string as its front decodes them, the client
// behind proxies, the listen address) and from a check's end and record, and
// to the curves it keeps and draws, checking that whatever is accepted is in form.
#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/check_result.h"
#include "board/client_address.h"
#include "board/copies.h"
#include "board/curve_svg.h"
#include "board/http.h"
#include "board/ids.h"
#include "board/page_html.h"
#include "board/request.h"
#include "board/run_curve.h"
#include "names/name_rule.h"
#include "saves/check_record.h"

static void Require(bool ok) {
    if (!ok) std::abort();
}

static void CheckName(const std::string& name) {
    if (!ValidBoardName(name)) return;
    Require(!name.empty() && name.size() <= kNameMaxBytes);
    // Nothing of HTML's or of a query's own: a name shows on a page as it is.
    Require(HtmlEscape(name) == name);
    Require(name.find_first_of("%&<>\"'\\/\r\n\t") == std::string::npos);
    // One space between characters, never at an end.
    Require(name.front() != ' ' && name.back() != ' ' && name.find("  ") == std::string::npos);
    // The holder's form is its own, and so is the look; separators at the
    // ends make no new name.
    Require(NameKey(NameKey(name)) == NameKey(name));
    const std::string look = NameLook(name);
    Require(NameLook("-" + name + ".") == look);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts(5);
    std::size_t part = 0;
    for (char c : text) {
        if (c == '\n' && part + 1 < parts.size()) ++part;
        else parts[part].push_back(c);
    }
    const std::string &name = parts[0], &key = parts[1], &id = parts[2], &query = parts[3], &rest = parts[4];

    CheckName(name);
    if (ValidBoardKey(key)) Require(key.size() >= kBoardKeyMin && key.size() <= kBoardKeyMax);
    if (IsValidRunId(id)) Require(id.size() == kRunIdLength && id.find('/') == std::string::npos);

    // The query string of GET /api/board and GET /api/runs.
    tHttpFields params;
    ParseQuery(query, params);
    for (const auto& [field, value] : params) {
        long n = -1;
        if (ParseCount(value, kBoardPageLimit, n)) Require(n >= 0 && n <= kBoardPageLimit);
        if (field == "name") CheckName(value);
    }
    // A path decodes to no more bytes than it had; a route's segments hold no '/'.
    std::string path;
    if (UnescapePath(query, path)) {
        Require(path.size() <= query.size());
        std::vector<std::string> matches;
        if (MatchRoute("/api/runs/*/replay", path, matches)) {
            Require(matches.size() == 2 && !matches[1].empty() && matches[1].find('/') == std::string::npos);
        }
        if (MatchRoute("/play/**", path, matches)) Require(matches.size() == 2 && path == "/play/" + matches[1]);
        // A run's page: only a run id is looked up.
        if (MatchRoute("/runs/**", path, matches)) {
            Require(matches.size() == 2 && path == "/runs/" + matches[1]);
            if (IsValidRunId(matches[1])) Require(path.size() == 6 + kRunIdLength);
        }
    }
    // The client behind a trusted proxy is an address, or the proxy itself.
    const std::vector<std::string> proxies = {"127.0.0.1", "::1"};
    const std::string client = ForwardedClient("127.0.0.1", rest, proxies);
    const std::string clientKey = AddressKey(client);
    in6_addr any{};
    Require(!clientKey.empty() && (inet_pton(AF_INET, clientKey.c_str(), &any) == 1 || clientKey.find("/64") == clientKey.size() - 3));
    const std::string direct = ForwardedClient("198.51.100.1", rest, proxies);
    Require(direct == "198.51.100.1");

    std::string host;
    int port = 0;
    if (ParseListen(rest, host, port)) Require(port >= 1 && port <= 65535 && !host.empty());

    const std::string escaped = HtmlEscape(rest);
    Require(escaped.find_first_of("<>\"'") == std::string::npos);

    // The check's end and its record: a verdict in form, and a record read
    // back the same as it is written again.
    const int status = size > 0 ? static_cast<int>(data[0] % 5) - 1 : 0;
    const sCheckEnd end{size > 1 && data[1] == 'T', status, 9};
    const sCheckOutcome outcome = ReadCheckOutcome(end, rest);
    Require(outcome.listed == (outcome.refusal == eRunRefusal::kNone));
    Require(outcome.total >= 0 && outcome.detail.size() <= kCheckDetailLimit);
    Require(outcome.play.seconds == 0 || outcome.listed);
    for (char c : outcome.detail) Require(c >= 0x20 && c < 0x7f);
    Require(!RefusalWords(outcome.refusal, outcome.detail).empty() || outcome.listed);
    sCheckRecord record;
    if (ReadCheckRecord(rest, record)) {
        const std::string written = WriteCheckRecord(record);
        sCheckRecord again;
        Require(ReadCheckRecord(written, again) && WriteCheckRecord(again) == written);
    }

    // What the world did, from the check's result file and from the store.
    const sPlay play = PlayOf(rest);
    Require(play.seconds >= 0 && play.seconds <= kMostPlaySeconds);
    for (std::size_t i = 1; i < play.features.size(); ++i) Require(play.features[i - 1] < play.features[i]);
    sPlay back;
    Require(DecodePlay(EncodePlay(play), back) && back.seconds == play.seconds && back.features == play.features);
    const std::vector<std::int64_t> bands = CopyBands(play);
    Require(bands.size() <= static_cast<std::size_t>(kCopyBands) && bands.empty() == play.features.empty());
    for (std::int64_t b : bands) Require(b >= 0);
    if (!play.features.empty()) Require(PlaySimilarity(play, play) == 1.0);
    sPlay stored;
    if (DecodePlay(rest, stored)) {
        Require(EncodePlay(stored) == rest);
        const double s = PlaySimilarity(stored, play);
        Require(s >= 0.0 && s <= 1.0 && s == PlaySimilarity(play, stored));
    }

    // A run's curve from the same record, for a played time near its play line's.
    const std::int64_t playedMs = static_cast<std::int64_t>(PlaySecondsOf(rest).size()) * 1000 +
                                  (size > 2 ? data[2] % 4 * 333 : 0) - (size > 3 && data[3] == 'S' ? 1000 : 0);
    const sRunCurve curve = CurveOfCheck(rest, outcome.total, outcome.level, playedMs);
    if (!curve.points.empty()) {
        Require(curve.points.front().ms == 0 && curve.points.back().ms == playedMs);
        Require(curve.points.back().total == outcome.total && curve.points.size() <= kMostCurvePoints);
        sRunCurve again;
        Require(DecodeCurve(EncodeCurve(curve), again) && EncodeCurve(again) == EncodeCurve(curve));
    }
    // And as the store gives one back: read only in form, drawn with its points.
    sRunCurve kept;
    if (DecodeCurve(rest, kept)) {
        Require(EncodeCurve(kept) == rest);
        for (std::size_t i = 1; i < kept.points.size(); ++i) Require(kept.points[i - 1].ms < kept.points[i].ms);
        const std::string svg = CurveSvg(kept, curve.points.empty() ? nullptr : &curve, HtmlEscape(name));
        Require(svg.find("<script") == std::string::npos);
        Require(CurveLevelTimes(kept).size() < kept.points.size());
    } else {
        Require(kept.points.empty());
    }
    return 0;
}
