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

// The claimable pending run to check next ($1: now). A key with a listed run
// goes before every key without one; then a run's turn by its address (an
// IPv6 address by its /64) is its place among the address's pending runs
// after the address's runs checked in the last hour, the lowest first; within
// one, the same by its key; then the oldest. lockClause ends the query
// (PostgreSQL: "FOR UPDATE OF r SKIP LOCKED").
std::string FairClaimSql(const std::string& lockClause);

// A refused run's replay is kept for the sender to fetch and see why, within
// a room: the bytes of refused replays kept for one address, and for all,
// stay within these (the oldest verdict's go first; the refusal and its
// reason stay). A store's machines share the room; --refused-bytes-per-address
// and --refused-bytes set it (SetRefusedRoom).
constexpr std::int64_t kRefusedBytesPerAddress = 16 << 20;
constexpr std::int64_t kRefusedBytesInAll = 512 << 20;
void SetRefusedRoom(std::int64_t perAddress, std::int64_t inAll);
std::int64_t RefusedRoomPerAddress();
std::int64_t RefusedRoomInAll();
// The schema's step that counts the bytes of refused replays kept.
std::vector<std::string> SchemaRefusedRoom();

// Every listed run keeps its replay, and one address could send a replay of
// up to 1 MiB 30 times a minute (below the copy rule's floor the same one
// under fresh keys): the bytes taken from an address (an IPv6 one by its /64)
// in the last day stay within this room, 429 past it. --replay-bytes-per-address sets it.
constexpr std::int64_t kReplayBytesPerAddressDay = 64 << 20;
constexpr int kReplayRoomRetryAfterSeconds = 3600;
void SetReplayRoomPerAddress(std::int64_t bytes);
std::int64_t ReplayRoomPerAddress();
// The schema's step that finds an address's runs of the last day.
std::vector<std::string> SchemaReplayRoom();
// The row that counts every address's together.
extern const char kAllAddresses[];

// The schema's step that makes the database hold the rules of a claim, on
// both stores and with any number of boards on one: a name's look (its
// skeleton) is held by one name only (a unique index), and each sender (a key,
// an address) has a row that a sending transaction locks before it counts
// the sender's names or pending runs.
std::vector<std::string> SchemaClaims();
// The sender rows' values: "k " and the key's hash, "a " and the address.
std::string KeySender(const std::string& keyHash);
std::string AddressSender(const std::string& address);
