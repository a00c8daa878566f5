#include "board/queue.h"

std::vector<std::string> SchemaQueue() {
    return {
        "ALTER TABLE runs ADD COLUMN address TEXT NOT NULL DEFAULT ''",
        "CREATE INDEX runs_refused ON runs (checked) WHERE status = 'refused'",
        "CREATE INDEX runs_by_key_checked ON runs (key_hash, checked)",
        "CREATE INDEX runs_by_address_checked ON runs (address, checked)",
    };
}

std::string FairClaimSql(const std::string& lockClause) {
    // A key's turn counts its runs checked in the last hour: checking one of
    // its runs moves the key behind every key that waits with fewer.
    return "SELECT r.id FROM runs r JOIN (SELECT p.id, "
           "ROW_NUMBER() OVER (PARTITION BY p.key_hash ORDER BY p.seq) + (SELECT COUNT(*) FROM runs c "
           "WHERE c.key_hash = p.key_hash AND c.status <> 'pending' AND c.checked >= $1 - 3600) AS by_key, "
           "ROW_NUMBER() OVER (PARTITION BY p.address ORDER BY p.seq) + (SELECT COUNT(*) FROM runs c "
           "WHERE c.address = p.address AND c.status <> 'pending' AND c.checked >= $1 - 3600) AS by_address "
           "FROM runs p WHERE p.status = 'pending' AND p.lease_until < $1) q ON q.id = r.id "
           "WHERE r.status = 'pending' AND r.lease_until < $1 "
           "ORDER BY q.by_key, q.by_address, r.seq LIMIT 1 " +
           lockClause;
}
