/*
 * Gives the board its SQL for name skeletons and key lookups on players, and the refusal text that
 * quotes kBoardNamesPerKey as its number.
 */
#include "board/names.h"

#include "saves/board_identity.h"

std::vector<std::string> SchemaNames() {
    return {
        "ALTER TABLE players ADD COLUMN skeleton TEXT NOT NULL DEFAULT ''",
        "CREATE INDEX players_by_skeleton ON players (skeleton)",
        "CREATE INDEX players_by_key ON players (key_hash)",
    };
}

std::string TooManyNamesMessage() {
    return "this key holds " + std::to_string(kBoardNamesPerKey) +
           " names already; send under one of them";
}
