// Names on the board: a name that looks like another key's name is taken
// (NameLook in names/name_rule.h, the rule the game and the page use too),
// and a key holds at most kBoardNamesPerKey names.
#pragma once

#include <string>
#include <vector>

// The rule that made the looks kept in the players' skeleton column: 1 was
// the board's own, 2 ICU's (names/name_rule.h). A store of another is relooked
// as it opens (cStore::RelookNames).
constexpr int kNameLookRule = 2;

// The schema's step that keeps each name's skeleton.
std::vector<std::string> SchemaNames();

// The answer to a key that holds its names already.
std::string TooManyNamesMessage();
