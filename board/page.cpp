#include "board/dates.h"
#include "board/page.h"

#include "board/context.h"
#include "board/page_html.h"
#include "board/request.h"
#include "board/routes.h"
#include "board/world_reads.h"
#include "io/hex.h"

namespace {

constexpr int kPageRows = 50;
// Beyond this the offset would pass what a read takes (5 000 000 rows).
constexpr long kPageMax = 100000;

struct sPageQuery {
    long page = 1;
    eBoardPeriod period = eBoardPeriod::kAll;
    bool byName = false;
    std::string name;
};

// false with the reason in words for a value the page does not take; a
// parameter it does not know is left alone.
bool ReadPageQuery(const sHttpRequest& req, sPageQuery& q, std::string& why) {
    if (req.HasParam("page") &&
        (!ParseCount(req.Param("page"), kPageMax, q.page) || q.page < 1)) {
        why = "The page number must be a whole number from 1 to " + std::to_string(kPageMax) + ".";
        return false;
    }
    if (req.HasParam("period") && !ParseBoardPeriod(req.Param("period"), q.period)) {
        why = "The period must be all, week or day.";
        return false;
    }
    if (req.HasParam("name")) {
        q.byName = true;
        q.name = req.Param("name");
        if (!ValidBoardName(q.name)) {
            why = "A name is 1 to 24 letters A-Z or a-z, digits, spaces, '-', '_' or '.', with no space at its "
                  "ends and never two spaces in a row.";
            return false;
        }
    }
    return true;
}

// The page's address with these values; the defaults left out.
std::string Link(eBoardPeriod period, long page, const std::string& name = "") {
    std::string query;
    auto add = [&](const std::string& part) { query += (query.empty() ? "?" : "&") + part; };
    if (!name.empty()) add("name=" + QueryValue(name));  // HTML-escaped with the rest below
    if (period != eBoardPeriod::kAll) add(std::string("period=") + BoardPeriodName(period));
    if (page > 1) add("page=" + std::to_string(page));
    return HtmlEscape("/" + query);
}

std::string Cell(const std::string& text, const char* cls = nullptr) {
    return std::string("<td") + (cls ? std::string(" class=\"") + cls + "\"" : "") + ">" + text + "</td>";
}

// The watch link (where the game is served here) and the replay's bytes.
std::string RunLinks(const sRunRecord& r) {
    const std::string id = HtmlEscape(r.id);
    std::string links;
    if (!gConfig->webDir.empty()) links += "<a href=\"/play/glowchain.html?watch=" + id + "\">watch</a> ";
    return links + "<a href=\"/api/runs/" + id + "/replay\">replay</a>";
}

std::string PeriodNav(eBoardPeriod chosen, const std::string& name = "") {
    const std::pair<eBoardPeriod, const char*> periods[] = {
        {eBoardPeriod::kAll, "All time"}, {eBoardPeriod::kWeek, "This week"}, {eBoardPeriod::kDay, "Today"}};
    std::string html = "<nav aria-label=\"Period\">";
    for (const auto& [period, words] : periods) {
        html += "<a href=\"" + Link(period, 1, name) + "\"" + (period == chosen ? " aria-current=\"page\"" : "") +
                ">" + words + "</a>";
    }
    return html + "</nav>\n";
}

// As HTML: the date kept on one line.
std::string PeriodWords(eBoardPeriod period, std::int64_t now) {
    const std::string since =
        "<span class=\"w\">" + UtcDate(BoardPeriodStart(period, now)).substr(0, 10) + "</span>, 00:00 UTC.";
    switch (period) {
        case eBoardPeriod::kWeek: return "This week: runs sent since Monday " + since;
        case eBoardPeriod::kDay: return "Today: runs sent since " + since;
        default: return "All time: each name&#39;s best run.";
    }
}

// Previous and next, as far as there are rows.
std::string Pager(const sPageQuery& q, bool more) {
    if (q.page == 1 && !more) return "";
    std::string html = "<nav aria-label=\"Pages\">";
    if (q.page > 1) html += "<a href=\"" + Link(q.period, q.page - 1, q.name) + "\" rel=\"prev\">Previous</a>";
    html += "<span>Page " + std::to_string(q.page) + "</span>";
    if (more) html += "<a href=\"" + Link(q.period, q.page + 1, q.name) + "\" rel=\"next\">Next</a>";
    return html + "</nav>\n";
}

const char kFindForm[] =
    "<form method=\"get\" action=\"/\"><label for=\"find\">Find a name</label>"
    "<input id=\"find\" name=\"name\" maxlength=\"24\" required "
    "pattern=\"[A-Za-z0-9_.\\-]+( [A-Za-z0-9_.\\-]+)*\" autocomplete=\"off\">"
    "<button type=\"submit\">Show its runs</button></form>\n";

void BoardPage(cStore& store, const sPageQuery& q, sHttpResponse& res) {
    const std::int64_t now = Now();
    const int offset = static_cast<int>((q.page - 1) * kPageRows);
    std::vector<sRunRecord> runs = store.Board(kPageRows + 1, offset, BoardPeriodStart(q.period, now));
    const bool more = runs.size() > static_cast<std::size_t>(kPageRows);
    if (more) runs.pop_back();
    std::string html = PageTop("Glowchain world board");
    html += "<p>Every run listed here was played again by the board from its replay.</p>\n";
    if (gConfig->webDir.empty())
        html += "<p>To play for this board, give Glowchain on the desktop this board's address as its board "
                "setting (glowchain --board URL).</p>\n";
    html += kFindForm;
    html += PeriodNav(q.period);
    html += "<p>" + PeriodWords(q.period, now) + "</p>\n";
    if (runs.empty()) {
        html += q.page == 1 ? "<p>No runs listed yet.</p>\n"
                            : "<p>No runs on page " + std::to_string(q.page) + ". <a href=\"" + Link(q.period, 1) +
                                  "\">Back to the first page</a></p>\n";
    } else {
        html += "<div class=\"scroll\"><table>\n<tr><th>Rank</th><th class=\"l\">Name</th><th>Total</th>"
                "<th class=\"x\">Cleared</th><th class=\"x\">Level</th><th class=\"x\">Seconds</th>"
                "<th class=\"x\">Date</th><th class=\"l\">Run</th></tr>\n";
        for (const sRunRecord& r : runs) {
            html += "<tr>" + Cell(std::to_string(r.rank)) +
                    Cell("<a href=\"" + Link(eBoardPeriod::kAll, 1, r.name) + "\">" + HtmlEscape(r.name) + "</a>",
                         "l n") +
                    Cell(std::to_string(r.total)) + Cell(std::to_string(r.cleared), "x") +
                    Cell(std::to_string(r.level), "x") + Cell(std::to_string(r.seconds), "x") +
                    Cell(UtcDate(r.submitted).substr(0, 10), "x w") + Cell(RunLinks(r), "l") + "</tr>\n";
        }
        html += "</table></div>\n";
    }
    html += Pager(q, more);
    SendPage(res, 200, html + PageBottom());
}

// A run's state in words: what a player wants to know of a run sent.
std::string StateWords(const sRunRecord& r) {
    if (r.status == "listed") return "listed, rank " + std::to_string(r.rank);
    if (r.status == "pending") return "waiting to be checked";
    return "refused: " + RefusalWords(r.refusal, r.refusalDetail);
}

void NamePage(cStore& store, const sPageQuery& q, sHttpResponse& res) {
    const int offset = static_cast<int>((q.page - 1) * kPageRows);
    std::vector<sRunRecord> runs = store.RunsByName(q.name, kPageRows + 1, offset);
    const bool more = runs.size() > static_cast<std::size_t>(kPageRows);
    if (more) runs.pop_back();
    std::string html = PageTop("Runs of " + q.name);
    html += "<p>Every run sent under this name, newest first: listed with its rank on the board of all time, "
            "waiting to be checked, or refused with the reason.</p>\n";
    html += kFindForm;
    if (runs.empty()) {
        html += q.page == 1 ? "<p>No runs under this name.</p>\n"
                            : "<p>No runs on page " + std::to_string(q.page) + ". <a href=\"" +
                                  Link(eBoardPeriod::kAll, 1, q.name) + "\">Back to the first page</a></p>\n";
    } else {
        html += "<div class=\"scroll\"><table>\n<tr><th class=\"l\">Sent (UTC)</th><th class=\"l\">State</th>"
                "<th>Total</th><th class=\"x\">Cleared</th><th class=\"x\">Level</th><th class=\"x\">Seconds</th>"
                "<th class=\"l\">Run</th></tr>\n";
        for (const sRunRecord& r : runs) {
            const bool listed = r.status == "listed";
            const std::string sent = UtcDate(r.submitted);
            html += "<tr>" + Cell(sent.substr(0, 10) + "<br>" + sent.substr(11, 5), "l w") +
                    Cell(HtmlEscape(StateWords(r)), "l n") + Cell(listed ? std::to_string(r.total) : "") +
                    Cell(listed ? std::to_string(r.cleared) : "", "x") +
                    Cell(listed ? std::to_string(r.level) : "", "x") + Cell(std::to_string(r.seconds), "x") +
                    Cell(listed ? RunLinks(r) : "", "l") + "</tr>\n";
        }
        html += "</table></div>\n";
    }
    html += Pager(q, more);
    SendPage(res, 200, html + PageBottom());
}

}  // namespace

void GetPage(const sHttpRequest& req, sHttpResponse& res) {
    sPageQuery q;
    std::string why;
    if (!ReadPageQuery(req, q, why)) return SendProblemPage(res, 400, "Not a page of this board", why);
    WithStore(res, [&](cStore& store) {
        if (q.byName)
            NamePage(store, q, res);
        else
            BoardPage(store, q, res);
    });
}

void GetPlay(const sHttpRequest&, sHttpResponse& res) {
    if (gConfig->webDir.empty())
        return SendProblemPage(res, 404, "The game is not served here",
                               "This board does not serve the game in the browser. Play Glowchain on the desktop "
                               "and give it this board's address as its board setting (glowchain --board URL).");
    res.status = 302;
    res.SetHeader("Location", "/play/glowchain.html");
    res.SetContent("", "text/plain");
}
