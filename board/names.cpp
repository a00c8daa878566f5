#include "board/names.h"

#include <map>

#include "board/store.h"
#include "board/store_sql.h"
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

// A store whose looks were made by an older rule (or by none) gets this
// rule's, in the transaction that brings its schema up to date. Where two
// names now look alike, the one that ran first keeps the look; the other's
// look is set apart by its own key ("\n" never stands in a look), so that
// each name keeps its runs and a new name like either is still taken.
void cStore::RelookNames() {
    Exec("CREATE TABLE IF NOT EXISTS name_rule (version INTEGER NOT NULL)", {});
    const std::vector<tRow> have = Exec("SELECT MAX(version) FROM name_rule", {});
    if (!have.empty() && !have[0].empty() && store_sql::Int(have[0][0]) == kNameLookRule) return;
    const std::vector<tRow> players =
        Exec("SELECT name_key, name FROM players ORDER BY COALESCE((SELECT MIN(seq) FROM runs WHERE "
             "runs.name_key = players.name_key), 9223372036854775807), name_key",
             {});
    // Each look is held once (a unique index): none is held while they are made again.
    Exec("UPDATE players SET skeleton = ''", {});
    std::map<std::string, bool> taken;
    for (const tRow& row : players) {
        if (row.size() < 2) continue;
        const std::string nameKey = store_sql::Text(row[0]);
        std::string look = NameLook(store_sql::Text(row[1]));
        if (!taken.emplace(look, true).second) look += "\n" + nameKey;
        Exec("UPDATE players SET skeleton = $2 WHERE name_key = $1", {sValue::Text(nameKey), sValue::Text(look)});
    }
    Exec("DELETE FROM name_rule", {});
    Exec("INSERT INTO name_rule (version) VALUES ($1)", {sValue::Int(kNameLookRule)});
}
