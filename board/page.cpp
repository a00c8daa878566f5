/*
 * Answers a request for the board's HTML pages and for the way into the game. GetPage reads the
 * query into one sPageQuery, answers 400 in words when a value is not taken, and otherwise lets
 * WithStore run one of four builders: a name's runs, the list of days, one day's runs, or the
 * board by period. Each builder asks the store for one row more than it shows, which tells it
 * whether a next page exists, then writes the whole page into a string and hands it to SendPage.
 * Link and DailyLink return addresses already escaped for HTML, while Cell takes its text as HTML,
 * so names are escaped before they reach it.
 */
#include "board/dates.h"
#include "board/page.h"

#include "board/context.h"
#include "board/page_html.h"
#include "board/request.h"
#include "board/routes.h"
#include "board/store.h"
#include "board/world_reads.h"
#include "io/hex.h"
#include "saves/daily_start.h"

namespace {

// Rows on one page. The builders skip (page - 1) * 50 rows, so page 3 starts after 100, and ask
// for 51.
constexpr int kPageRows = 50;
// Beyond this the offset would pass what a read takes (5 000 000 rows).
constexpr long kPageMax = 100000;

// The defaults stand for a plain "/": first page, all time, no name and no day. ReadPageQuery
// fills it, and its values are used only when that returned true.
struct sPageQuery {
    long page = 1;
    eBoardPeriod period = eBoardPeriod::kAll;
    bool byName = false;
    std::string name;
    std::string daily;  // a day's page (YYYY-MM-DD), or "all": the list of days
};

// false with the reason in words for a value the page does not take; a
// parameter it does not know is left alone.
bool ReadPageQuery(const sHttpRequest& req, sPageQuery& q, std::string& why) {
    // A page of 0 is turned back here because it would give an offset of -50. The test on q.page
    // comes second, so it reads the number only after ParseCount has taken it.
    if (req.HasParam("page") &&
        (!ParseCount(req.Param("page"), kPageMax, q.page) || q.page < 1)) {
        why = "The page number must be a whole number from 1 to " + std::to_string(kPageMax) + ".";
        return false;
    }
    if (req.HasParam("period") && !ParseBoardPeriod(req.Param("period"), q.period)) {
        why = "The period must be all, week or day.";
        return false;
    }
    if (req.HasParam("daily")) {
        q.daily = req.Param("daily");
        // "today" becomes the actual day before the check, so the rest of the code meets only
        // "all" or a written day, and DayPage can compare it with other days.
        if (q.daily == "today") q.daily = DailyDayOf(Now());
        if (q.daily != "all" && !ValidDailyDay(q.daily)) {
            why = "The day's run is a day written YYYY-MM-DD, today or all.";
            return false;
        }
    }
    if (req.HasParam("name")) {
        q.byName = true;
        q.name = req.Param("name");
        if (!ValidBoardName(q.name)) {
            // The shared rule is made into a sentence: its first character is overwritten with a
            // capital A and a full stop is added. This reads well only while kNameRuleWords begins
            // with a word in "a".
            why = kNameRuleWords;
            why[0] = 'A';
            why += '.';
            return false;
        }
    }
    return true;
}

// The page's address with these values; the defaults left out.
std::string Link(eBoardPeriod period, long page, const std::string& name = "") {
    std::string query;
    // The first part is led by "?" and the later ones by "&". The week's page 3 becomes
    // /?period=week&page=3, and a call with only defaults gives "/".
    auto add = [&](const std::string& part) { query += (query.empty() ? "?" : "&") + part; };
    if (!name.empty()) add("name=" + QueryValue(name));  // HTML-escaped with the rest below
    if (period != eBoardPeriod::kAll) add(std::string("period=") + BoardPeriodName(period));
    if (page > 1) add("page=" + std::to_string(page));
    // The escaping covers the "&" between the parts too, so callers put the result straight into
    // an attribute and must not escape it again.
    return HtmlEscape("/" + query);
}

// The text goes in as it is, which lets callers pass links and line breaks; plain text from the
// store has to be escaped first. Without cls the cell gets no class attribute.
std::string Cell(const std::string& text, const char* cls = nullptr) {
    return std::string("<td") + (cls ? std::string(" class=\"") + cls + "\"" : "") + ">" + text + "</td>";
}

// The run's own page, then its watch and replay links where it has them. A
// page is read with no key, so a day's run has none while its day lasts.
std::string RowLinks(const sRunRecord& r, bool watchable = true) {
    // True for a run that belongs to no day or to a day already past. Days written YYYY-MM-DD sort
    // as text in the order of the calendar, so a plain string comparison is enough.
    const bool dayOpen = r.dailyDay.empty() || r.dailyDay < DailyDayOf(Now());
    // The details link is given for a run in any state; watch and replay need a listed run as
    // well, and the caller's consent through watchable.
    return "<a href=\"" + RunPageLink(r.id) + "\">details</a>" +
           (watchable && dayOpen && r.status == "listed" ? " " + RunLinks(r) : std::string());
}

// A page of the day's runs: one day's, or (day "all") the list of days.
std::string DailyLink(const std::string& day, long page = 1) {
    // The day is not encoded for a query, only escaped for HTML: callers pass "all", a day that
    // ReadPageQuery checked, one made by DailyDayOf or one read from the store.
    return HtmlEscape("/?daily=" + day + (page > 1 ? "&page=" + std::to_string(page) : ""));
}

// dailyChosen: "" on a period's page, the day or "all" on the day's run's.
std::string PeriodNav(eBoardPeriod chosen, const std::string& name = "", const std::string& dailyChosen = "") {
    // At most one link is marked as the current page. A dailyChosen that is not empty overrules
    // chosen, and a past day matches neither today nor "all", so then no link is marked.
    const std::pair<eBoardPeriod, const char*> periods[] = {
        {eBoardPeriod::kAll, "All time"}, {eBoardPeriod::kWeek, "This week"}, {eBoardPeriod::kDay, "Today"}};
    std::string html = "<nav aria-label=\"Period\">";
    for (const auto& [period, words] : periods) {
        // A change of period goes back to page 1, since a page number in one period says nothing
        // about another; a name given is kept.
        html += "<a href=\"" + Link(period, 1, name) + "\"" +
                (period == chosen && dailyChosen.empty() ? " aria-current=\"page\"" : "") + ">" + words + "</a>";
    }
    const std::string today = DailyDayOf(Now());
    html += "<a href=\"" + DailyLink(today) + "\"" + (dailyChosen == today ? " aria-current=\"page\"" : "") +
            ">Daily run</a>";
    html += "<a href=\"" + DailyLink("all") + "\"" + (dailyChosen == "all" ? " aria-current=\"page\"" : "") +
            ">Past days</a>";
    return html + "</nav>\n";
}

const char* LiveWords(const sRunRecord& r) { return r.live ? "live" : "offline"; }

// As HTML: the date kept on one line.
std::string PeriodWords(eBoardPeriod period, std::int64_t now) {
    // Worked out before the switch for all periods, though all time does not use it. The first ten
    // characters of UtcDate are the date, without the time.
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
    // A single page needs no links. A page past the last row still gets its Previous link, because
    // only the page number decides that.
    if (q.page == 1 && !more) return "";
    std::string html = "<nav aria-label=\"Pages\">";
    if (q.page > 1) html += "<a href=\"" + Link(q.period, q.page - 1, q.name) + "\" rel=\"prev\">Previous</a>";
    html += "<span>Page " + std::to_string(q.page) + "</span>";
    if (more) html += "<a href=\"" + Link(q.period, q.page + 1, q.name) + "\" rel=\"next\">Next</a>";
    return html + "</nav>\n";
}

// The form sends name= to "/", where ReadPageQuery takes it as a name's page. The length and
// pattern here only help the player in the browser; ValidBoardName decides on the server. The
// pattern wants single spaces between words: "a b" passes, "a b " does not.
const char kFindForm[] =
    "<form method=\"get\" action=\"/\"><label for=\"find\">Find a name</label>"
    "<input id=\"find\" name=\"name\" maxlength=\"24\" required "
    "pattern=\"[A-Za-z0-9_.\\-]+( [A-Za-z0-9_.\\-]+)*\" autocomplete=\"off\">"
    "<button type=\"submit\">Show its runs</button></form>\n";

void BoardPage(cStore& store, const sPageQuery& q, sHttpResponse& res) {
    const std::int64_t now = Now();
    // The cast to int holds because kPageMax bounds the page: at most 99 999 * 50 = 4 999 950.
    const int offset = static_cast<int>((q.page - 1) * kPageRows);
    std::vector<sRunRecord> runs = store.Board(kPageRows + 1, offset, BoardPeriodStart(q.period, now));
    const bool more = runs.size() > static_cast<std::size_t>(kPageRows);
    // The extra row only proves that another page exists and is not shown. With 51 rows read, 50
    // are shown and Next appears; with exactly 50 there is no Next leading to an empty page.
    if (more) runs.pop_back();
    std::string html = PageTop("Glowchain world board");
    html += "<p>Every run listed here was played again by the board from its replay.</p>\n";
    // Shown only where the game is not served from here; otherwise PageTop already offers a link
    // to play it.
    if (gConfig->webDir.empty())
        html += "<p>To play for this board, give Glowchain on the desktop this board's address as its board "
                "setting (glowchain --board URL).</p>\n";
    html += kFindForm;
    html += PeriodNav(q.period);
    html += "<p>" + PeriodWords(q.period, now) + "</p>\n";
    if (runs.empty()) {
        // An empty first page means the period has no runs; an empty later page was asked for by
        // number, so it offers the way back within the same period.
        html += q.page == 1 ? "<p>No runs listed yet.</p>\n"
                            : "<p>No runs on page " + std::to_string(q.page) + ". <a href=\"" + Link(q.period, 1) +
                                  "\">Back to the first page</a></p>\n";
    } else {
        html += "<div class=\"scroll\"><table>\n<tr><th>Rank</th><th class=\"l\">Name</th><th>Total</th>"
                "<th class=\"x\">Cleared</th><th class=\"x\">Level</th><th class=\"x\">Seconds</th>"
                "<th class=\"x\">Date</th><th class=\"x\">Played</th><th class=\"l\">Run</th></tr>\n";
        for (const sRunRecord& r : runs) {
            // The rank is the one in the store's record, not a count of rows, so later pages need
            // no offset added. The name leads to its page without the chosen period, as that page
            // shows runs of any time.
            html += "<tr>" + Cell(std::to_string(r.rank)) +
                    Cell("<a href=\"" + Link(eBoardPeriod::kAll, 1, r.name) + "\">" + HtmlEscape(r.name) + "</a>",
                         "l n") +
                    Cell(std::to_string(r.total)) + Cell(std::to_string(r.cleared), "x") +
                    Cell(std::to_string(r.level), "x") + Cell(std::to_string(r.seconds), "x") +
                    Cell(UtcDate(r.submitted).substr(0, 10), "x w") + Cell(LiveWords(r), "x") +
                    Cell(RowLinks(r), "l") + "</tr>\n";
        }
        html += "</table></div>\n";
    }
    html += Pager(q, more);
    SendPage(res, 200, html + PageBottom());
}

// One day's run: each name's ranked run of that day.
void DayPage(cStore& store, const sPageQuery& q, sHttpResponse& res) {
    // Taken once, so that the notice above the table and the watchable flag of the rows go by the
    // same day.
    const std::string today = DailyDayOf(Now());
    const int offset = static_cast<int>((q.page - 1) * kPageRows);
    std::vector<sRunRecord> runs = store.DailyBoard(q.daily, kPageRows + 1, offset);
    const bool more = runs.size() > static_cast<std::size_t>(kPageRows);
    if (more) runs.pop_back();
    std::string html = PageTop("Glowchain daily run of " + q.daily);
    // The period is only a filler here: with a day given, PeriodNav marks none of the period
    // links.
    html += PeriodNav(eBoardPeriod::kAll, "", q.daily);
    html += "<p>Every player of this board starts the day&#39;s run from the same start; the first start of the "
            "day is the ranked attempt, played live.";
    if (q.daily == today)
        html += " While the day lasts its runs are watched only by players who have made their attempt.";
    html += "</p>\n";
    if (runs.empty()) {
        html += "<p>No ranked runs of this day" + std::string(q.page > 1 ? " on this page" : "") + ".</p>\n";
    } else {
        html += "<div class=\"scroll\"><table>\n<tr><th>Rank</th><th class=\"l\">Name</th><th>Total</th>"
                "<th class=\"x\">Cleared</th><th class=\"x\">Level</th><th class=\"x\">Seconds</th>"
                "<th class=\"l\">Run</th></tr>\n";
        for (const sRunRecord& r : runs) {
            html += "<tr>" + Cell(std::to_string(r.rank)) +
                    Cell("<a href=\"" + Link(eBoardPeriod::kAll, 1, r.name) + "\">" + HtmlEscape(r.name) + "</a>",
                         "l n") +
                    Cell(std::to_string(r.total)) + Cell(std::to_string(r.cleared), "x") +
                    Cell(std::to_string(r.level), "x") + Cell(std::to_string(r.seconds), "x") +
                    Cell(RowLinks(r, q.daily < today), "l") + "</tr>\n";
        }
        html += "</table></div>\n";
    }
    // Pager is not used because its links are made by Link, which carries no day; these have to
    // keep the daily value.
    if (q.page > 1 || more) {
        html += "<nav aria-label=\"Pages\">";
        if (q.page > 1) html += "<a href=\"" + DailyLink(q.daily, q.page - 1) + "\" rel=\"prev\">Previous</a>";
        html += "<span>Page " + std::to_string(q.page) + "</span>";
        if (more) html += "<a href=\"" + DailyLink(q.daily, q.page + 1) + "\" rel=\"next\">Next</a>";
        html += "</nav>\n";
    }
    SendPage(res, 200, html + PageBottom());
}

// Every day with ranked runs, the latest first: its winner and its entries.
void DaysPage(cStore& store, const sPageQuery& q, sHttpResponse& res) {
    const int offset = static_cast<int>((q.page - 1) * kPageRows);
    std::vector<sDailyDay> days = store.DailyDays(kPageRows + 1, offset);
    const bool more = days.size() > static_cast<std::size_t>(kPageRows);
    if (more) days.pop_back();
    std::string html = PageTop("Glowchain daily runs");
    html += PeriodNav(eBoardPeriod::kAll, "", "all");
    if (days.empty()) {
        html += "<p>No day&#39;s run has ranked runs" + std::string(q.page > 1 ? " on this page" : " yet") + ".</p>\n";
    } else {
        html += "<div class=\"scroll\"><table>\n<tr><th class=\"l\">Day</th><th class=\"l\">Winner</th>"
                "<th>Total</th><th>Entries</th></tr>\n";
        for (const sDailyDay& d : days) {
            // The day leads to the first page of that day's runs. The winner's name is plain text
            // here, so it is escaped but carries no link.
            html += "<tr>" + Cell("<a href=\"" + DailyLink(d.day) + "\">" + d.day + "</a>", "l w") +
                    Cell(HtmlEscape(d.winner.name), "l n") + Cell(std::to_string(d.winner.total)) +
                    Cell(std::to_string(d.entries)) + "</tr>\n";
        }
        html += "</table></div>\n";
    }
    if (q.page > 1 || more) {
        html += "<nav aria-label=\"Pages\">";
        if (q.page > 1) html += "<a href=\"" + DailyLink("all", q.page - 1) + "\" rel=\"prev\">Previous</a>";
        html += "<span>Page " + std::to_string(q.page) + "</span>";
        if (more) html += "<a href=\"" + DailyLink("all", q.page + 1) + "\" rel=\"next\">Next</a>";
        html += "</nav>\n";
    }
    SendPage(res, 200, html + PageBottom());
}

// Unlike the board, this shows runs in any state and does not narrow them by period.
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
            // Total, cleared and level stay blank for a run that is not listed; the seconds are
            // shown for every run.
            const bool listed = r.status == "listed";
            const std::string sent = UtcDate(r.submitted);
            // Characters 0 to 9 are the date and 11 to 15 the hours and minutes, set on two lines.
            // A text shorter than 11 characters would make the second substr throw, so this relies
            // on the layout UtcDate gives.
            html += "<tr>" + Cell(sent.substr(0, 10) + "<br>" + sent.substr(11, 5), "l w") +
                    Cell(HtmlEscape(StateWords(r)), "l n") + Cell(listed ? std::to_string(r.total) : "") +
                    Cell(listed ? std::to_string(r.cleared) : "", "x") +
                    Cell(listed ? std::to_string(r.level) : "", "x") + Cell(std::to_string(r.seconds), "x") +
                    Cell(RowLinks(r), "l") + "</tr>\n";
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
    // A value not taken is answered before the store is asked for, even when the chosen page would
    // not use it: a wrong period is refused beside a good name too.
    if (!ReadPageQuery(req, q, why)) return SendProblemPage(res, 400, "Not a page of this board", why);
    // The lambda holds q and res by reference, so it has to run before GetPage returns. A name
    // comes before a day: ?name=X&daily=all shows the name's page. "all" is tested before the
    // general case, as DayPage expects a real day.
    WithStore(res, [&](cStore& store) {
        if (q.byName)
            NamePage(store, q, res);
        else if (q.daily == "all")
            DaysPage(store, q, res);
        else if (!q.daily.empty())
            DayPage(store, q, res);
        else
            BoardPage(store, q, res);
    });
}

void GetPlay(const sHttpRequest&, sHttpResponse& res) {
    if (gConfig->webDir.empty())
        return SendProblemPage(res, 404, "The game is not served here",
                               "This board does not serve the game in the browser. Play Glowchain on the desktop "
                               "and give it this board's address as its board setting (glowchain --board URL).");
    // A temporary redirect, so browsers ask again next time and get the page above if the board no
    // longer serves the game. The target is fixed and takes nothing from the request.
    res.status = 302;
    res.SetHeader("Location", "/play/glowchain.html");
    res.SetContent("", "text/plain");
}
