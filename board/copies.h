// A run is its play, not its bytes. The board's own check reports what the
// world did in each second of play (replay/playback.h); each second in which the
// total or the attached dots changed becomes one feature: its second, the
// total, the attached dots, the level and the ship's cell, hashed together. Two runs are
// one play when their features over the seconds both played agree closely
// (Jaccard similarity at kCopyThreshold or more). A copy always shares its
// original's beginning: a replay starts at the click, and frames played on
// another world go another way.
//
// Candidates are found through an indexed table of bucket keys: a MinHash
// signature of the whole run in bands, and for each window of
// kWindowSeconds after the first (where the plays of one start are most
// alike) the window's features exactly, so that a copy cut short or spliced
// still meets its original. The first received owns the play.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The old fingerprint's schema step (one world digest 30 s in), kept so that
// the steps keep their numbers.
std::vector<std::string> SchemaFingerprints();
// The copy index: each listed run above the floor with its features, and its
// band keys.
std::vector<std::string> SchemaCopies();

// A run's play: the seconds it played and its features, each the second in
// the top 16 bits and 48 bits of hash, in ascending order without repeats.
struct sPlay {
    int seconds = 0;
    std::vector<std::uint64_t> features;
};

// Runs whose total is below this are exempt: neither refused as copies nor
// owning their play. Two players who do nothing on one start are no copies
// that matter.
constexpr long kCopyFloor = 1000;
// Similarity from which a run is the other's play.
constexpr double kCopyThreshold = 0.3;
constexpr int kWholeBands = 20;
constexpr int kRowsPerBand = 3;
constexpr int kWindowSeconds = 20;
// A game is at most 306 s and a margin (saves/replay_file.h).
constexpr int kMostPlaySeconds = 400;
constexpr int kCopyWindows = kMostPlaySeconds / kWindowSeconds - 1;
constexpr int kCopyBands = kWholeBands + kCopyWindows;
// The most candidates one look-up compares, the earliest received first: a
// bound on a check's end however alike many plays are.
constexpr int kMostCopyCandidates = 1000;

// The check's result file's "play=" line: "TOTAL,DOTS,LEVEL,X,Y" for each
// second from the first, separated by spaces (replay/playback.h); reading
// stops at the first entry out of form or range, and what came before counts.
sPlay PlayOf(const std::string& resultText);
// The same line's entries as they stand, one a second of play.
struct sPlaySecond {
    long total = 0, dots = 0, level = 0, x = 0, y = 0;  // level from 0
};
std::vector<sPlaySecond> PlaySecondsOf(const std::string& resultText);

// The bucket keys of a play, at most kCopyBands of them (each band's index is
// in its key); none for a play without features.
std::vector<std::int64_t> CopyBands(const sPlay& play);

// Jaccard similarity of the two plays' features over the seconds both played.
double PlaySimilarity(const sPlay& a, const sPlay& b);

// The stored form: "P1" then the seconds and each feature, 8 bytes little-endian.
std::string EncodePlay(const sPlay& play);
// False for anything that is not that form.
bool DecodePlay(const std::string& bytes, sPlay& play);
