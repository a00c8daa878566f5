/*
 * Holds the tables, the timing rule and the random values behind daily and live runs. A secret and
 * a day's text fix DailyState completely, so a day's start can be derived again at need.
 * LiveTiming sets a start's age against the time its replay records.
 */
#include "board/daily.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/random.h>

#include "io/hex.h"

// Order matters: each index follows the table or columns it names, and runs must already exist.
std::vector<std::string> SchemaDaily() {
    return {
        "CREATE TABLE board_secret (id {int} PRIMARY KEY, secret TEXT NOT NULL)",
        // day: "" for an ordinary game's start. run_id: the run sent with it.
        "CREATE TABLE starts (token TEXT PRIMARY KEY, key_hash TEXT NOT NULL, day TEXT NOT NULL DEFAULT '', "
        "issued {int} NOT NULL, ranked {int} NOT NULL DEFAULT 0, run_id TEXT)",
        // One ranked attempt a key a day, however many starts race for it.
        "CREATE UNIQUE INDEX starts_ranked ON starts (key_hash, day) WHERE ranked = 1",
        "CREATE INDEX starts_by_issued ON starts (issued)",
        "ALTER TABLE runs ADD COLUMN live {int} NOT NULL DEFAULT 0",
        "ALTER TABLE runs ADD COLUMN daily_day TEXT NOT NULL DEFAULT ''",
        "ALTER TABLE runs ADD COLUMN daily_ranked {int} NOT NULL DEFAULT 0",
        "CREATE INDEX runs_daily ON runs (daily_day, daily_ranked, status, total DESC, seq)",
    };
}

eLiveTiming LiveTiming(std::int64_t ageSeconds, std::int64_t recordedMs) {
    if (ageSeconds > kLiveWindowSeconds) return eLiveTiming::kLate;
    // A replay of 300000 ms is allowed 10000 + 15000 = 25000 ms more, so an age of 325 s passes
    // this check and 326 s is slower. The early check takes 298 s for it but not 297 s.
    const std::int64_t allowedMs = kLiveToleranceSeconds * 1000 + recordedMs * kLiveTolerancePercent / 100;
    if (ageSeconds * 1000 - recordedMs > allowedMs) return eLiveTiming::kSlower;
    if (recordedMs - ageSeconds * 1000 > kLiveEarlySeconds * 1000) return eLiveTiming::kBeforeStart;
    return eLiveTiming::kInTime;
}

sRandomState DailyState(const std::string& secret, const std::string& day) {
    // Four HMAC-SHA-256 blocks give the 31 words.
    unsigned char bytes[4 * 32];
    for (int block = 0; block < 4; ++block) {
        // The block number makes the four digests differ. Any change to this text changes every
        // day's start.
        const std::string message = "glowchain daily " + day + " " + std::to_string(block);
        unsigned int size = 32;
        HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
             reinterpret_cast<const unsigned char*>(message.data()), message.size(), bytes + 32 * block, &size);
    }
    sRandomState state = {};
    for (int i = 0; i < sRandomState::kWords; ++i) {
        const unsigned char* b = bytes + 4 * i;
        // Joined highest byte first, so the words do not depend on the machine's byte order.
        state.words[i] = static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
                         static_cast<std::uint32_t>(b[2]) << 8 | b[3];
    }
    state.front = 3;
    state.rear = 0;
    state.seeded = true;
    return state;
}

namespace {
std::string RandomHex(std::size_t count) {
    unsigned char bytes[32];
    std::size_t got = 0;
    // getrandom may give fewer bytes than asked or be interrupted, so the loop asks for the rest.
    // count may be at most 32, the buffer's size.
    while (got < count) {
        const ssize_t n = getrandom(bytes + got, count - got, 0);
        if (n > 0) got += static_cast<std::size_t>(n);
    }
    return Hex(bytes, count);
}
}  // namespace

std::string NewDailySecret() { return RandomHex(32); }
std::string NewStartToken() { return RandomHex(16); }

// Checks the form alone, not whether the token was ever handed out; capitals are refused.
bool IsValidStartToken(const std::string& token) {
    if (token.size() != 32) return false;
    for (char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}
