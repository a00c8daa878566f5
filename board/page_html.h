// The pieces every HTML page of the board shares: its head and style, the
// answer with its headers, a page that says what went wrong, and escaping.
#pragma once

#include <string>

#include "board/http.h"

// From <!DOCTYPE> to the page's own heading, with the links to the board and to play.
std::string PageTop(const std::string& title);
std::string PageBottom();
// The page as the answer, under a policy that lets it load nothing and run nothing.
void SendPage(sHttpResponse& res, int status, const std::string& html);
// A whole page saying what went wrong, in words, with the way back.
void SendProblemPage(sHttpResponse& res, int status, const std::string& title, const std::string& words);
// The text with &, <, >, " and ' escaped for HTML.
std::string HtmlEscape(const std::string& text);

struct sRunRecord;
// A run's own page (/runs/ID), HTML-escaped for an attribute.
std::string RunPageLink(const std::string& id);
// A name's page (/?name=NAME), escaped the same way.
std::string NamePageLink(const std::string& name);
// The watch link (where the game is served here) and the replay's bytes.
std::string RunLinks(const sRunRecord& r);
// A run's state in words: what a player wants to know of a run sent.
std::string StateWords(const sRunRecord& r);
