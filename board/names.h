// Names on the board: a name that looks like another key's name is taken
// (BoardNameSkeleton in saves/board_identity.h, the rule the game and the
// page use too), and a key holds at most kBoardNamesPerKey names.
#pragma once

#include <string>
#include <vector>

// The schema's step that keeps each name's skeleton.
std::vector<std::string> SchemaNames();

// The answer to a key that holds its names already.
std::string TooManyNamesMessage();
