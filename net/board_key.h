// A key for each board: what a board is sent is HMAC-SHA-256 of the player's
// secret (board-key.txt) and the board's origin, so no board learns a key that
// works on another. The page derives the same with WebCrypto (web/shell.html).
#pragma once

#include <string>

// "scheme://host[:port]" of a board's address as a browser writes its origin:
// lower case, the default port (80, 443) left out; "" for no http(s) address.
std::string BoardOrigin(const std::string& url);
// 64 lowercase hex digits: HMAC-SHA-256 keyed with the secret's text, of the origin.
std::string BoardKeyFor(const std::string& secret, const std::string& boardUrl);
