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
    // A turn counts the runs checked in the last hour: checking one of an
    // address's runs moves it behind every address that waits with fewer, so
    // one address's flood of fresh keys takes one turn in each round; within
    // an address its keys take turns the same way. A key that has a run
    // listed has played: fresh keys never hold it back.
    return "SELECT r.id FROM runs r JOIN (SELECT k.id, k.fresh, k.by_key, "
           "ROW_NUMBER() OVER (PARTITION BY k.address ORDER BY k.by_key, k.seq) + (SELECT COUNT(*) FROM runs c "
           "WHERE c.address = k.address AND c.status <> 'pending' AND c.checked >= $1 - 3600) AS by_address "
           "FROM (SELECT p.id, p.seq, p.address, "
           "CASE WHEN EXISTS (SELECT 1 FROM runs l WHERE l.key_hash = p.key_hash AND l.status = 'listed') "
           "THEN 0 ELSE 1 END AS fresh, "
           "ROW_NUMBER() OVER (PARTITION BY p.key_hash ORDER BY p.seq) + (SELECT COUNT(*) FROM runs c "
           "WHERE c.key_hash = p.key_hash AND c.status <> 'pending' AND c.checked >= $1 - 3600) AS by_key "
           "FROM runs p WHERE p.status = 'pending' AND p.lease_until < $1) k) q ON q.id = r.id "
           "WHERE r.status = 'pending' AND r.lease_until < $1 "
           "ORDER BY q.fresh, q.by_address, q.by_key, r.seq LIMIT 1 " +
           lockClause;
}

std::vector<std::string> SchemaClaims() {
    return {
        // A key's later look-alike of its own name holds no look of its own; so do
        // the later of two keys' look-alikes that two claims at once let through.
        "UPDATE players SET skeleton = '' WHERE skeleton <> '' AND EXISTS "
        "(SELECT 1 FROM players p WHERE p.skeleton = players.skeleton AND p.name_key < players.name_key)",
        "CREATE UNIQUE INDEX IF NOT EXISTS players_one_look ON players (skeleton) WHERE skeleton <> ''",
        "CREATE TABLE IF NOT EXISTS senders (sender TEXT PRIMARY KEY)",
        // A key's names are counted often: listed runs by key for the queue's order.
        "CREATE INDEX IF NOT EXISTS runs_listed_by_key ON runs (key_hash) WHERE status = 'listed'",
    };
}

std::string KeySender(const std::string& keyHash) { return "k " + keyHash; }
std::string AddressSender(const std::string& address) { return "a " + address; }

namespace {
std::int64_t gRefusedPerAddress = kRefusedBytesPerAddress;
std::int64_t gRefusedInAll = kRefusedBytesInAll;
}  // namespace

const char kAllAddresses[] = "*";

void SetRefusedRoom(std::int64_t perAddress, std::int64_t inAll) {
    gRefusedPerAddress = perAddress;
    gRefusedInAll = inAll;
}
std::int64_t RefusedRoomPerAddress() { return gRefusedPerAddress; }

namespace {
std::int64_t gReplayRoomPerAddress = kReplayBytesPerAddressDay;
}  // namespace

void SetReplayRoomPerAddress(std::int64_t bytes) { gReplayRoomPerAddress = bytes; }
std::int64_t ReplayRoomPerAddress() { return gReplayRoomPerAddress; }

std::vector<std::string> SchemaReplayRoom() {
    // The sizes too: the sum is read from the index alone.
    return {"CREATE INDEX IF NOT EXISTS runs_by_address_submitted ON runs (address, submitted, size)"};
}
std::int64_t RefusedRoomInAll() { return gRefusedInAll; }

std::vector<std::string> SchemaRefusedRoom() {
    // Each statement can run again on a store that has it (IF NOT EXISTS, ON
    // CONFLICT): a store's schema steps may be replayed from an earlier one.
    return {
        // The refused runs whose bytes are kept, and what each address keeps, "*" for all.
        "CREATE TABLE IF NOT EXISTS refused_kept (id TEXT PRIMARY KEY, address TEXT NOT NULL, "
        "bytes {int} NOT NULL, checked {int} NOT NULL, seq {int} NOT NULL)",
        "CREATE INDEX IF NOT EXISTS refused_kept_by_address ON refused_kept (address, checked, seq)",
        "CREATE INDEX IF NOT EXISTS refused_kept_oldest ON refused_kept (checked, seq)",
        "INSERT INTO refused_kept (id, address, bytes, checked, seq) SELECT r.id, r.address, r.size, r.checked, "
        "r.seq FROM runs r WHERE r.status = 'refused' AND EXISTS (SELECT 1 FROM replays p WHERE p.id = r.id) "
        "ON CONFLICT DO NOTHING",
        "CREATE TABLE IF NOT EXISTS refused_bytes (address TEXT PRIMARY KEY, bytes {int} NOT NULL)",
        "INSERT INTO refused_bytes (address, bytes) SELECT address, SUM(bytes) FROM refused_kept WHERE 1 = 1 "
        "GROUP BY address ON CONFLICT DO NOTHING",
        "INSERT INTO refused_bytes (address, bytes) SELECT '*', COALESCE(SUM(bytes), 0) FROM refused_kept "
        "WHERE 1 = 1 ON CONFLICT DO NOTHING",
    };
}
