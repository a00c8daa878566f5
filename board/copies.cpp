/*
 * Turns a run's result text into a play that can be compared with others. PlayOf hashes the
 * seconds that changed something into features, CopyBands derives keys under which similar plays
 * are likely to meet, and PlaySimilarity measures a pair; EncodePlay and DecodePlay carry a play
 * as bytes. The comparison relies on features rising strictly by second, and stored keys and
 * features match new ones only while the hashing stays unchanged.
 */
#include "board/copies.h"

#include <algorithm>
#include <limits>
#include <sstream>

std::vector<std::string> SchemaFingerprints() {
    return {
        "ALTER TABLE runs ADD COLUMN fingerprint TEXT",
        // A run found to be the same key's earlier run points at it.
        "ALTER TABLE runs ADD COLUMN same_as TEXT",
        "CREATE UNIQUE INDEX runs_by_fingerprint ON runs (fingerprint)",
    };
}

std::vector<std::string> SchemaCopies() {
    return {
        "CREATE TABLE IF NOT EXISTS plays (seq {int} PRIMARY KEY, id TEXT NOT NULL, key_hash TEXT NOT NULL, "
        "features {blob} NOT NULL)",
        // A look-up reads a few entries of this index for each of a run's bands.
        "CREATE TABLE IF NOT EXISTS play_bands (band {int} NOT NULL, seq {int} NOT NULL, PRIMARY KEY (band, seq))",
    };
}

namespace {

// Each step can be undone, so different inputs never give the same output; values are lost only
// where a caller masks or shifts the result.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

const std::uint64_t kFeatureHashMask = (std::uint64_t{1} << 48) - 1;

std::uint64_t Feature(long second, long total, long dots, long level, long x, long y) {
    // Chaining makes the order of the values count: x 2, y 3 hashes unlike x 3, y 2. The second
    // must fit 16 bits, which the cap on entries read ensures.
    std::uint64_t h = Mix(static_cast<std::uint64_t>(second));
    for (long v : {total, dots, level, x, y}) h = Mix(h ^ static_cast<std::uint64_t>(v));
    return (static_cast<std::uint64_t>(second) << 48) | (h & kFeatureHashMask);
}

int SecondOf(std::uint64_t feature) { return static_cast<int>(feature >> 48); }

// One whole number of the line at p, at most max; false for anything else.
bool Number(const char*& p, long max, long& value) {
    if (*p < '0' || *p > '9') return false;
    value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Tested after each digit, so a long string of digits is refused before value can overflow
        // a 64-bit long.
        if (value > max) return false;
    }
    return true;
}

// Positive in a signed 64-bit column on both stores.
std::int64_t Key(std::uint64_t h) { return static_cast<std::int64_t>(h >> 1); }

}  // namespace

std::vector<sPlaySecond> PlaySecondsOf(const std::string& resultText) {
    std::vector<sPlaySecond> seconds;
    std::size_t at = 0;
    // The line that starts with the key, alone.
    for (;;) {
        if (resultText.compare(at, 5, "play=") == 0) break;
        at = resultText.find('\n', at);
        if (at == std::string::npos) return seconds;
        ++at;
    }
    at += 5;
    const char* p = resultText.c_str() + at;
    constexpr int kFields = 5;
    const long max[kFields] = {std::numeric_limits<int>::max(), 1 << 20, 1000, 7, 5};
    while (*p != '\0' && *p != '\n' && seconds.size() < static_cast<std::size_t>(kMostPlaySeconds)) {
        long v[kFields];
        bool ok = true;
        for (int i = 0; i < kFields && ok; ++i) {
            // Each number needs its own separator after it, so an entry cut short, such as
            // "1200,3,0", is dropped whole.
            ok = Number(p, max[i], v[i]) && *p == (i == kFields - 1 ? ' ' : ',');
            if (ok) ++p;
        }
        if (!ok) break;
        seconds.push_back(sPlaySecond{v[0], v[1], v[2], v[3], v[4]});
    }
    return seconds;
}

sPlay PlayOf(const std::string& resultText) {
    sPlay play;
    // Starting from zero, totals 0, 0, 50, 50 without dots give four seconds but one feature, for
    // second 3.
    long lastTotal = 0, lastDots = 0;
    for (const sPlaySecond& s : PlaySecondsOf(resultText)) {
        play.seconds += 1;
        // Only seconds where something happened to the total or the shield:
        // a second like the one before says nothing of its own, and a run
        // whose world went elsewhere holds few of them.
        const bool changed = s.total != lastTotal || s.dots != lastDots;
        lastTotal = s.total;
        lastDots = s.dots;
        if (!changed) continue;
        play.features.push_back(Feature(play.seconds, s.total, s.dots, s.level, s.x, s.y));
    }
    return play;
}

std::vector<std::int64_t> CopyBands(const sPlay& play) {
    std::vector<std::int64_t> keys;
    if (play.features.empty()) return keys;
    constexpr int kHashes = kWholeBands * kRowsPerBand;
    std::uint64_t minima[kHashes];
    for (std::uint64_t& m : minima) m = std::numeric_limits<std::uint64_t>::max();
    for (std::uint64_t f : play.features) {
        // Each i acts as a separate hash function, whose minimum agrees between two plays with a
        // chance equal to their similarity. A band needs three agreeing minima: at similarity 0.5
        // that is 0.125 a band, or about 93% for at least one of 20 bands.
        for (int i = 0; i < kHashes; ++i) minima[i] = std::min(minima[i], Mix(f ^ Mix(static_cast<std::uint64_t>(i + 1))));
    }
    for (int b = 0; b < kWholeBands; ++b) {
        std::uint64_t key = Mix(static_cast<std::uint64_t>(b + 1));
        for (int r = 0; r < kRowsPerBand; ++r) key = Mix(key ^ minima[b * kRowsPerBand + r]);
        keys.push_back(Key(key));
    }
    // Each whole window after the first that holds anything; the windows'
    // keys stand apart from the bands' by their index.
    for (int w = 1; (w + 1) * kWindowSeconds <= play.seconds && w <= kCopyWindows; ++w) {
        std::uint64_t key = Mix(static_cast<std::uint64_t>(1000 + w));
        bool any = false;
        for (std::uint64_t f : play.features) {
            const int second = SecondOf(f);
            // Window 1 holds seconds 21 to 40, so a play of 39 seconds gets no window key.
            if (second <= w * kWindowSeconds || second > (w + 1) * kWindowSeconds) continue;
            key = Mix(key ^ f);
            any = true;
        }
        // Without this test, all plays idle through the same window would share a key.
        if (any) keys.push_back(Key(key));
    }
    return keys;
}

double PlaySimilarity(const sPlay& a, const sPlay& b) {
    // Cutting both at the shorter length lets a 60-second copy of a 200-second play be judged on
    // those 60 seconds alone. The loop then merges two sorted lists, counting a shared feature
    // once in either.
    const int both = std::min(a.seconds, b.seconds);
    std::size_t i = 0, j = 0, shared = 0, either = 0;
    const auto& fa = a.features;
    const auto& fb = b.features;
    while ((i < fa.size() && SecondOf(fa[i]) <= both) || (j < fb.size() && SecondOf(fb[j]) <= both)) {
        const bool takeA = i < fa.size() && SecondOf(fa[i]) <= both;
        const bool takeB = j < fb.size() && SecondOf(fb[j]) <= both;
        if (takeA && takeB && fa[i] == fb[j]) {
            ++shared;
            ++i;
            ++j;
        } else if (takeA && (!takeB || fa[i] < fb[j])) {
            ++i;
        } else {
            ++j;
        }
        ++either;
    }
    return either == 0 ? 0.0 : static_cast<double>(shared) / static_cast<double>(either);
}

std::string EncodePlay(const sPlay& play) {
    std::string out = "P1";
    auto put = [&](std::uint64_t v) {
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    put(static_cast<std::uint64_t>(play.seconds));
    for (std::uint64_t f : play.features) put(f);
    return out;
}

bool DecodePlay(const std::string& bytes, sPlay& play) {
    if (bytes.size() < 10 || bytes.compare(0, 2, "P1") != 0 || (bytes.size() - 2) % 8 != 0) return false;
    const std::size_t count = (bytes.size() - 2) / 8 - 1;
    if (count > static_cast<std::size_t>(kMostPlaySeconds)) return false;
    auto get = [&](std::size_t at) {
        std::uint64_t v = 0;
        // The cast to unsigned char keeps a byte of 0x80 or more from sign-extending over the
        // higher bits.
        for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        return v;
    };
    const std::uint64_t seconds = get(2);
    if (seconds > static_cast<std::uint64_t>(kMostPlaySeconds)) return false;
    play.seconds = static_cast<int>(seconds);
    play.features.clear();
    play.features.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint64_t f = get(10 + 8 * k);
        // Refuses repeats and disorder, which would break the merge in PlaySimilarity. On this
        // failure play already holds the entries read so far, so callers must heed the result.
        if ((!play.features.empty() && f <= play.features.back()) || SecondOf(f) < 1 || SecondOf(f) > play.seconds)
            return false;
        play.features.push_back(f);
    }
    return true;
}
