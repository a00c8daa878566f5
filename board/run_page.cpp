/*
 * Writes the HTML page of one run: its facts, its curve beside that of the board's first place,
 * and the times its levels were reached. GetRunPage checks the id and loads the run inside
 * WithStore, then RunPage joins the pieces from top to bottom and sends them in one go. What the
 * viewer may see hangs on MayWatch, asked for this run and separately for the first place, with
 * the key hash from the request.
 */
#include "board/run_page.h"

#include <cstdio>

#include "board/context.h"
#include "board/curve_svg.h"
#include "board/daily.h"
#include "board/dates.h"
#include "board/ids.h"
#include "board/page_html.h"
#include "board/routes.h"
#include "board/store.h"

namespace {

// value goes in as markup, unescaped, because Facts passes a link in it; text from a sender must
// go through HtmlEscape before it gets here.
std::string Row(const std::string& head, const std::string& value) {
    return "<tr><th class=\"l\">" + head + "</th><td class=\"l n\">" + value + "</td></tr>\n";
}

std::string Facts(const sRunRecord& r) {
    const bool listed = r.status == "listed";
    std::string html = "<div class=\"scroll\"><table class=\"facts\">\n";
    html += Row("Name", "<a href=\"" + NamePageLink(r.name) + "\">" + HtmlEscape(r.name) + "</a>");
    html += Row("State", HtmlEscape(StateWords(r)));
    if (listed) {
        html += Row("Total", std::to_string(r.total));
        html += Row("Rank", std::to_string(r.rank));
        html += Row("Cleared", std::to_string(r.cleared));
        html += Row("Level", std::to_string(r.level));
    }
    html += Row("Seconds", std::to_string(r.seconds));
    const std::string sent = UtcDate(r.submitted);
    // Cuts the day from positions 0 to 9 and the time from 11 to 18, so it relies on UtcDate's
    // fixed layout and drops the mark between them.
    html += Row("Sent (UTC)", sent.substr(0, 10) + " " + sent.substr(11, 8));
    html += Row("Played", r.live ? "live" : "offline");
    if (!r.dailyDay.empty())
        html += Row("Daily run", r.dailyDay + (r.dailyRanked ? ", the ranked attempt" : ", a practice run"));
    return html + "</table></div>\n";
}

std::string Paragraph(const std::string& words) { return "<p>" + HtmlEscape(words) + "</p>\n"; }

// Why a run has no curve to show.
std::string NoCurveWords(const sRunRecord& r) {
    if (r.status == "pending") return "Its curve comes once the board has checked it.";
    if (r.status == "refused") return "This run has no curve: only a run the check played to its end has one.";
    return "This run has no curve: it was checked before this board kept curves.";
}

std::string LevelTable(const sRunCurve& curve) {
    std::string html = "<div class=\"scroll\"><table class=\"levels\">\n<tr><th class=\"l\">Level</th>"
                       "<th>Reached at</th></tr>\n<tr><td class=\"l\">1</td><td>0 s</td></tr>\n";
    // CurveLevelTimes lists rises only, so level 1 has no entry and its row is written above by
    // hand.
    for (const sLevelTime& t : CurveLevelTimes(curve))
        html += "<tr><td class=\"l\">" + std::to_string(t.level) + "</td><td>" + SecondsText(t.ms) + " s</td></tr>\n";
    return html + "</table></div>\n";
}

void RunPage(cStore& store, const sHttpRequest& req, const sRunRecord& run, sHttpResponse& res) {
    const std::int64_t now = Now();
    const std::string keyHash = KeyHashOf(req);
    const bool mayWatch = store.MayWatch(run.id, keyHash, now);
    std::string html = PageTop("Run of " + run.name);
    html += Facts(run);
    html += "<h2>Score over the game</h2>\n";
    sRunCurve curve;
    if (!mayWatch) {
        html += Paragraph(std::string("This is a run of today's daily run: its curve, its level times, watching it "
                                      "and its replay wait for the day's end, since ") +
                          kDailyNotOpen + ".");
    } else if (!store.Curve(run.id, curve)) {
        html += Paragraph(NoCurveWords(run));
    } else {
        // Beside it, the current first place's, where it may be shown.
        const std::vector<sRunRecord> first = store.Board(1, 0);
        sRunCurve firstCurve;
        std::string label, words;
        // An empty board leaves both label and words empty: the run's curve is then drawn alone,
        // with no note.
        if (first.empty() || first[0].id == run.id) {
            if (!first.empty()) words = "This run is the board's first place.";
        } else if (!store.MayWatch(first[0].id, keyHash, now)) {
            words = "The first place's curve is not shown: it is a run of today's daily run.";
        } else if (!store.Curve(first[0].id, firstCurve)) {
            words = "The first place (" + first[0].name + ", " + std::to_string(first[0].total) +
                    ") has no curve: it was checked before this board kept curves.";
        } else {
            // Escaped here because label goes straight to CurveSvg, while words stay plain:
            // Paragraph escapes them, and doing it twice would show the entities.
            label = "first place: " + HtmlEscape(first[0].name) + " (" + std::to_string(first[0].total) + ")";
        }
        // An empty label stands for no second curve, so nullptr is passed and the unfilled
        // firstCurve is not drawn.
        html += "<figure>\n" + CurveSvg(curve, label.empty() ? nullptr : &firstCurve, label) + "</figure>\n";
        if (!words.empty()) html += Paragraph(words);
        html += "<h2>Levels</h2>\n" + LevelTable(curve);
    }
    if (run.status == "listed" && mayWatch) html += "<p>" + RunLinks(run) + "</p>\n";
    SendPage(res, 200, html + PageBottom());
}

}  // namespace

void GetRunPage(const sHttpRequest& req, sHttpResponse& res) {
    // A path without a matched part gives an empty id, which goes through the same test as the
    // rest.
    const std::string id = req.matches.size() > 1 ? req.matches[1] : std::string();
    auto none = [&] {
        SendProblemPage(res, 404, "No such run", "This board has no run of that id.");
    };
    if (!IsValidRunId(id)) return none();
    WithStore(res, [&](cStore& store) {
        sRunRecord run;
        if (!store.GetRun(id, run)) return none();
        RunPage(store, req, run, res);
    });
}
