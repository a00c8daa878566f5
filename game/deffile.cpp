// Loading game objects from their definition files in the level folder.
#include <istream>
#include <sstream>

#include "game/labels.h"
#include "game/objects.h"
#include "game/world.h"
#include "io/file_in.h"

namespace {

// The last file read while sDefinitionsReadOnce holds.
struct sDefinitionMemo {
    // A count rather than a flag, so that holds may nest.
    int holds = 0;
    bool valid = false;
    std::string path;
    bool read = false;
    std::string text;
};
sDefinitionMemo gMemo;

// Without a hold each call goes to the disk. Under a hold only the latest path is remembered,
// which serves a pool loading one file many times; a different path replaces it.
bool ReadDefinition(const std::string& path, std::string& text) {
    if (gMemo.holds == 0) return ReadFileWithin(path, kTextFileLimit, text);
    if (!gMemo.valid || gMemo.path != path) {
        gMemo.valid = true;
        gMemo.path = path;
        gMemo.read = ReadFileWithin(path, kTextFileLimit, gMemo.text);
    }
    text = gMemo.text;
    // A failed read is remembered too, so a missing file is not tried again for each object of a
    // pool.
    return gMemo.read;
}

}  // namespace

sDefinitionsReadOnce::sDefinitionsReadOnce() { ++gMemo.holds; }

sDefinitionsReadOnce::~sDefinitionsReadOnce() {
    // The memory goes with the last hold, so the next one reads the files afresh and sees any
    // edits.
    if (--gMemo.holds == 0) gMemo = sDefinitionMemo{};
}

void sGameObj::Load(const std::string& name) {
    fileName = name;  // first, so Reload works even after a failed load
    std::string text;
    if (ReadDefinition(gLevelFolder + name, text)) {
        std::istringstream in(text);
        // Entries are taken strictly by position, whatever their labels say. A text value must be
        // closed by a colon: in "t:a.png:speed:40" the text ends after a.png, "speed:" is skipped
        // as the next label, and 40 is read.
        ReadEntry(in, size);
        ReadEntry(in, radius);
        ReadEntry(in, texture);
        ReadExtra(in);
    }
    // Set whether or not the file could be read; a failed read leaves the other fields at their
    // earlier values.
    pos = Vec2f(500, 500);
}

// Uses the current gLevelFolder, so after a change of level the same name loads that level's file.
void sGameObj::Reload() { Load(fileName); }

void sGameObj::ReadExtra(std::istream&) {}

void sPlayer::ReadExtra(std::istream& in) {
    if (!in.good()) {
        // A ship file that ends inside its base part gives a ship that cannot move.
        maxSpeed = 0.0f;
        deceleration = 0.0f;
        acceleration = 0.0f;
        return;
    }
    ReadEntry(in, maxSpeed);
    ReadEntry(in, deceleration);
    ReadEntry(in, acceleration);
    ReadEntry(in, launchDelayStep);
}

void sEnemy::ReadExtra(std::istream& in) {
    if (!in.good()) return;
    ReadEntry(in, markerTexture);
    ReadEntry(in, speed);
    ReadEntry(in, fireIntervalMin);
    ReadEntry(in, fireIntervalRange);
    ReadEntry(in, burstMin);
    ReadEntry(in, burstRange);
    // Must follow the two interval entries it draws from. A file that ends in its base part
    // returns above and keeps the timer drawn by the constructor.
    fireTimer = RandomFrom(fireIntervalMin, fireIntervalRange);
    ReadEntry(in, colorTexture2);
    ReadEntry(in, colorTexture1);
    ReadEntry(in, colorTexture3);
    // One label covers both numbers, so the second is read without skipping to another colon.
    SkipLabel(in);
    ReadNumber(in, digitSize.x);
    ReadNumber(in, digitSize.y);
}

void sDangerDot::ReadExtra(std::istream& in) {
    if (!in.good()) return;
    ReadEntry(in, speed);
    ReadEntry(in, colorTexture2);
    ReadEntry(in, colorTexture1);
    ReadEntry(in, colorTexture3);
}

void sDangerSpawn::ReadExtra(std::istream& in) {
    if (!in.good()) return;
    ReadEntry(in, colorTexture2);
    ReadEntry(in, colorTexture1);
    ReadEntry(in, colorTexture3);
    ReadEntry(in, waveIntervalMin);
    ReadEntry(in, waveIntervalRange);
    ReadEntry(in, waveSizeMin);
    ReadEntry(in, waveSizeRange);
    ReadEntry(in, orbitSpeed);
    ReadEntry(in, orbitRadius);
    waveTimer = RandomFrom(waveIntervalMin, waveIntervalRange);
}

void sAttachedDot::ReadExtra(std::istream& in) {
    if (!in.good()) return;
    ReadEntry(in, growDelayStep);
    ReadEntry(in, growStep);
}

void sPlayerProjectiles::ReadExtra(std::istream& in) {
    if (!in.good()) return;
    ReadEntry(in, startSpeed);
    ReadEntry(in, maxSpeed);
    ReadEntry(in, acceleration);
}
