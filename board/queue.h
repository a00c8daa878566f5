// A fair queue: pending runs are taken in turn across keys and addresses, a
// key or an address holds only so many pending runs, and a refused run's
// replay bytes go a day after its verdict (the refusal and its reason stay).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kPendingPerKey = 5;
constexpr int kPendingPerAddress = 20;
constexpr std::int64_t kRefusedReplayKeptSeconds = 24 * 60 * 60;
// How long a sender is asked to wait with a full queue: about a few checks.
constexpr int kPendingRetryAfterSeconds = 30;

// The schema's step that adds the sender's address to runs.
std::vector<std::string> SchemaQueue();

// The claimable pending run to check next ($1: now): a run's turn is its
// place among its key's pending runs after the key's runs checked in the last
// hour; the lowest turn first, within one the same by its address, then the oldest. lockClause ends the query
// (PostgreSQL: "FOR UPDATE OF r SKIP LOCKED").
std::string FairClaimSql(const std::string& lockClause);
