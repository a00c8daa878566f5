/*
 * Makes the parts shared by the board's HTML pages and sends them with their headers. A page is
 * PageTop, the caller's body and PageBottom in one string, which SendPage answers with;
 * SendProblemPage does all of this for an error. PageTop writes kStyle into the head and Policy
 * allows exactly that text by its digest, so the two depend on each other. Titles, problem words
 * and links are escaped here, but StateWords returns plain text that its caller has to escape.
 */
#include "board/page_html.h"

#include <openssl/evp.h>

#include "board/context.h"
#include "board/request.h"
#include "board/store.h"
#include "io/hex.h"

namespace {

// Phone first: nothing wider than the screen. Tables scroll inside their own
// box, the less needed columns (class x) go on a narrow screen, long names wrap.
const char kStyle[] =
    "body{font-family:sans-serif;background:#0b0d17;color:#e6f0ff;margin:1em auto;max-width:52em;padding:0 .8em;"
    "line-height:1.4}\n"
    "h1,p{overflow-wrap:anywhere}h1{font-size:1.5em;margin:.3em 0}h2{font-size:1.15em;margin:.8em 0 .4em}\n"
    "a{color:#7fe0c0}nav{display:flex;flex-wrap:wrap;gap:.3em 1em;margin:.5em 0}\n"
    "nav a[aria-current]{color:#e6f0ff;font-weight:bold;text-decoration:none}\n"
    ".scroll{overflow-x:auto;max-width:100%}\n"
    "table{border-collapse:collapse;width:100%}th,td{padding:.3em .45em;text-align:right;vertical-align:top}\n"
    "th.l,td.l{text-align:left}tr:nth-child(even){background:#151a2e}\n"
    "td.n{overflow-wrap:anywhere;word-break:break-word;min-width:6em}.w{white-space:nowrap}\n"
    "form{display:flex;flex-wrap:wrap;gap:.4em;align-items:center;margin:.8em 0}\n"
    "input{font:inherit;padding:.25em;min-width:0;flex:1 1 10em;max-width:16em}button{font:inherit}\n"
    ".play{font-size:1.1em;font-weight:bold}\n"
    "@media (max-width:40em){.x{display:none}body{padding:0 .4em}th,td{padding:.3em .3em}}\n";

std::string Base64(const unsigned char* bytes, int size) {
    // Four characters for every three bytes begun, plus one for the zero byte EVP_EncodeBlock
    // writes at the end. A digest of 32 bytes needs 4 * 11 + 1 = 45; the call returns 44 and the
    // resize drops the zero.
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]), bytes, size);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// The one style the pages carry, allowed by its digest: no other style or script runs.
const std::string& Policy() {
    // Made once, at the first page sent, since the style never changes while the program runs.
    static const std::string policy = [] {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        const std::string style = kStyle;
        // The digest must cover exactly what stands between the style tags. One more space or line
        // break there, and browsers would ignore the style.
        EVP_Digest(style.data(), style.size(), digest, &size, EVP_sha256(), nullptr);
        // A style attribute on an element is not covered by the digest and would have no effect.
        // form-action 'self' is what lets the form that finds a name be sent.
        return "default-src 'none'; style-src 'sha256-" + Base64(digest, static_cast<int>(size)) +
               "'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'";
    }();
    return policy;
}

}  // namespace

std::string PageTop(const std::string& title) {
    // The title is wanted as plain text, as it is escaped here for both the head and the heading;
    // escaped beforehand, an "&" would show as "&amp;".
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
                       HtmlEscape(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
    html += "<nav><a href=\"/\">World board</a>";
    // The game runs in the browser only where this board serves it.
    if (!gConfig->webDir.empty()) html += "<a class=\"play\" href=\"/play/\">Play Glowchain</a>";
    html += "</nav>\n<h1>" + HtmlEscape(title) + "</h1>\n";
    return html;
}

std::string PageBottom() { return "</body>\n</html>\n"; }

void SendPage(sHttpResponse& res, int status, const std::string& html) {
    res.status = status;
    res.SetHeader("Content-Security-Policy", Policy());
    res.SetHeader("X-Content-Type-Options", "nosniff");
    res.SetHeader("Referrer-Policy", "no-referrer");
    res.SetContent(html, "text/html; charset=utf-8");
}

void SendProblemPage(sHttpResponse& res, int status, const std::string& title, const std::string& words) {
    SendPage(res, status,
             PageTop(title) + "<p>" + HtmlEscape(words) + "</p>\n<p><a href=\"/\">Back to the board</a></p>\n" +
                 PageBottom());
}

std::string RunPageLink(const std::string& id) { return HtmlEscape("/runs/" + id); }

// Two steps in this order: QueryValue makes the name fit for an address, then HtmlEscape makes the
// address fit for an attribute.
std::string NamePageLink(const std::string& name) { return HtmlEscape("/?name=" + QueryValue(name)); }

// Neither the run's state nor its day is looked at here; the caller decides whether the links may
// be shown, as RowLinks does on the board's pages.
std::string RunLinks(const sRunRecord& r) {
    const std::string id = HtmlEscape(r.id);
    std::string links;
    if (!gConfig->webDir.empty()) links += "<a href=\"/play/glowchain.html?watch=" + id + "\">watch</a> ";
    return links + "<a href=\"/api/runs/" + id + "/replay\">replay</a>";
}

std::string StateWords(const sRunRecord& r) {
    // The rank is used only for a listed run, as in "listed, rank 7". Any state other than listed
    // or pending is worded as a refusal.
    if (r.status == "listed") return "listed, rank " + std::to_string(r.rank);
    if (r.status == "pending") return "waiting to be checked";
    return "refused: " + RefusalWords(r.refusal, r.refusalDetail);
}
