/*
 * Holds constant data only: a log text and one ALTER TABLE statement.
 */
#include "board/lease.h"

const char kLateResult[] = "dropped: a late result, its lease was taken by another worker";

std::vector<std::string> SchemaLeases() {
    return {"ALTER TABLE runs ADD COLUMN lease_token TEXT NOT NULL DEFAULT ''"};
}
