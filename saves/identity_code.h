// The player's identity on world boards as a code to carry to another device:
// the secret of board-key.txt, grouped for reading and typing. Whoever has it
// sends under the player's name; it is shown only when asked for.
#pragma once

#include <iosfwd>
#include <string>

// "0123 4567 89ab ..." of the key's hex digits.
std::string GroupedIdentityCode(const std::string& key);
// A typed code back to the key: spaces and dashes are left out, capitals
// taken as small; false (key untouched) when what is left is no key.
bool ReadIdentityCode(const std::string& typed, std::string& key);
// Keeps the key as the player's (board-key.txt in dataFolder, readable by the
// player only), in place of the one there. False, with one line, on failure.
bool KeepBoardKey(const std::string& dataFolder, const std::string& key, std::ostream& log);
