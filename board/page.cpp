/*
 * Builds the board's HTML page in one string, from a fixed head, a table row for each run read and
 * a fixed tail. The rows come from store.Board inside WithStore, so a store that throws gives a
 * 503 answer in place of the page. Status, headers and content are set at the end, once the whole
 * text is ready.
 */
#include "board/page.h"

#include "board/request.h"
#include "board/routes.h"

void GetPage(const sHttpRequest&, sHttpResponse& res) {
    WithStore(res, [&](cStore& store) {
        std::string html =
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>Glowchain world board</title>\n<style>\n"
            "body{font-family:sans-serif;background:#0b0d17;color:#e6f0ff;margin:2em auto;max-width:48em;padding:0 1em}\n"
            "table{border-collapse:collapse;width:100%}th,td{padding:.3em .6em;text-align:right}\n"
            "th:nth-child(2),td:nth-child(2){text-align:left}tr:nth-child(even){background:#151a2e}\n"
            "a{color:#7fe0c0}\n</style>\n</head>\n<body>\n<h1>Glowchain world board</h1>\n"
            "<p>Every run listed here was played again by the board from its replay.</p>\n";
        // The first kBoardPageLimit runs, 100 at most, from offset 0; the page has no links to
        // later ones.
        const std::vector<sRunRecord> runs = store.Board(kBoardPageLimit, 0);
        if (runs.empty()) {
            html += "<p>No runs yet.</p>\n";
        } else {
            html += "<table>\n<tr><th>Rank</th><th>Name</th><th>Total</th><th>Cleared</th><th>Level</th>"
                    "<th>Seconds</th><th>Date</th><th>Replay</th></tr>\n";
            for (const sRunRecord& r : runs) {
                // The name is a sender's text and must be escaped; the date keeps the first 10
                // characters of UtcDate, year to day.
                html += "<tr><td>" + std::to_string(r.rank) + "</td><td>" + HtmlEscape(r.name) + "</td><td>" +
                        std::to_string(r.total) + "</td><td>" + std::to_string(r.cleared) + "</td><td>" +
                        std::to_string(r.level) + "</td><td>" + std::to_string(r.seconds) + "</td><td>" +
                        UtcDate(r.submitted).substr(0, 10) + "</td><td>";
                // With the game served beside the board, a row's run plays in the browser.
                if (!gConfig->webDir.empty())
                    html += "<a href=\"/play/glowchain.html?watch=" + HtmlEscape(r.id) + "\">watch</a> ";
                html += "<a href=\"/api/runs/" + r.id + "/replay\">replay</a></td></tr>\n";
            }
            html += "</table>\n";
        }
        html += "</body>\n</html>\n";
        res.status = 200;
        // The policy blocks scripts and outside content; the inline style block above needs
        // 'unsafe-inline' to apply.
        res.SetHeader("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
        res.SetContent(html, "text/html; charset=utf-8");
    });
}
