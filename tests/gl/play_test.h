// The world driven frame by frame in a real GL context, with a controlled
// frame delta and input: the fixture the play tests share, with a small level
// of plain-coloured images so that a read-back pixel tells what was drawn there.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/shell.h"
#include "audio/audio.h"
#include "audio/bank.h"
#include "base/constants.h"
#include "core/frame.h"
#include "core/input.h"
#include "fx/particles.h"
#include "game/world.h"
#include "render/caption.h"
#include "render/texture.h"
#include "tests/gl/gl_helpers.h"
#include "tests/support/files.h"
#include "tests/support/text.h"

// A level of two-by-two images; playerExtra is added to the ship's file.
inline void WritePlayLevel(const std::string& folder, const std::string& playerExtra) {
    LevelFiles level;
    level.player = "size:40\nradius:20\ntexture:ship.png:\n" + playerExtra;
    level.aim = "size:30\nradius:20\ntexture:aim.png:\n";
    level.enemy =
        "size:30\nradius:20\ntexture:enemy.png:\nmarker:marker.png:\nspeed:0\n"
        "fire min:100000\nfire range:1\nburst min:4\nburst range:1\n"
        "colour 2:enemy2.png:\ncolour 1:enemy1.png:\ncolour 3:enemy3.png:\ndigits:16 32\n";
    level.enemyShot =
        "size:8\nradius:8\ntexture:dot.png:\nspeed:200\n"
        "colour 2:dot2.png:\ncolour 1:dot1.png:\ncolour 3:dot3.png:\n";
    level.spawn =
        "size:40\nradius:30\ntexture:spawn.png:\n"
        "colour 2:spawn2.png:\ncolour 1:spawn1.png:\ncolour 3:spawn3.png:\n"
        "wave min:100000\nwave range:1\nwave size min:0\nwave size range:1\norbit speed:1\norbit radius:250\n";
    level.attachedDot = "size:8\nradius:4\ntexture:atdot.png:\ngrow delay step:10\ngrow step:0.25\n";
    level.playerShot =
        "size:10\nradius:10\ntexture:missile.png:\nstart speed:100\nmax speed:900\nacceleration:3000\n";
    WriteLevel(folder, level);
}

inline constexpr Rgba kShip{200, 0, 0, 255};
inline constexpr Rgba kEnemy{0, 0, 120, 255};
inline constexpr Rgba kMarker{110, 60, 0, 255};
inline constexpr Rgba kAttachedDot{0, 100, 0, 255};
inline constexpr Rgba kPercent{90, 30, 200, 255};
struct PlayImage {
    const char* name;
    Rgba colour;
};
inline constexpr PlayImage kImages[] = {{"ship.png", kShip},     {"aim.png", {40, 40, 40, 255}},
                                        {"enemy1.png", kEnemy}, {"marker.png", kMarker},
                                        {"atdot.png", kAttachedDot}, {"0-9/Percent.png", kPercent}};

inline Rgba Scaled(Rgba c, float f) {
    auto s = [f](std::uint8_t v) { return static_cast<std::uint8_t>(v * f + 0.5f); };
    return Rgba{s(c.r), s(c.g), s(c.b), 255};
}

inline Rgba Sum(Rgba a, Rgba b) {
    auto s = [](int x, int y) { return static_cast<std::uint8_t>(std::min(255, x + y)); };
    return Rgba{s(a.r, b.r), s(a.g, b.g), s(a.b, b.b), 255};
}

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string dir = TempDir();
        WritePlayLevel(dir + "/lvl1/", "max speed:300\ndeceleration:600\nacceleration:1200\nlaunch delay:100\n");
        WritePlayLevel(dir + "/lvl2/", "max speed:444\ndeceleration:600\nacceleration:1200\nlaunch delay:100\n");
        WriteFile(dir + "/whois.vimt",
                  "levels:5\nfolder:lvl1/:\ngoal:100\nfolder:lvl2/:\ngoal:200\nfolder:lvl1/:\ngoal:300\n"
                  "folder:lvl1/:\ngoal:400\nfolder:lvl1/:\ngoal:500\n");
        // One plain colour per image, so that a read-back pixel tells what was drawn there.
        for (const auto& image : kImages) WriteFile(dir + "/data/" + image.name, SolidPng(2, 2, image.colour));
        WriteDigitImages(dir);
        EnterDir(dir);
        std::vector<std::string> names;
        for (const auto& image : kImages) names.push_back(image.name);
        LoadImagesAfresh(names);
        LoadDigitImagesAfresh();
        gWorld = sGameWorld();
        gLevelFolder.clear();
        gWorld.Setup("whois.vimt");
        gWorld.showSplash = false;
        gWorld.player.pos = Vec2f(100, 100);
        gWorld.spawnPause = 1000000;  // no waves unless a test wants them
        gCaptionQueue.clear();
        gEndCaptionShown = false;
        gQuit = false;
        gElapsedMs = 1000;
        gPad = gPrevPad = sPadInput{};
        gAimByPad = false;
        Input(false, 900, 700);
        Input(false, 900, 700);
    }
    void TearDown() override {
        gPad = gPrevPad = sPadInput{};
        gAimByPad = false;
    }

    // One input snapshot; the pointer is given in playfield units (the window is 1024 by 768).
    void Input(bool mouse, float x, float y, std::initializer_list<int> keys = {}) {
        std::uint8_t state[kKeyCount] = {};
        for (int k : keys) state[k] = 1;
        TakeInputSnapshot(state, kKeyCount, mouse ? 1u : 0u, static_cast<int>(x), static_cast<int>(kArenaHeight - y));
    }

    // Runs frames with the current input and returns what they printed.
    std::string Frames(int count, int delta = 16) {
        testing::internal::CaptureStdout();
        for (int i = 0; i < count; ++i) {
            gFrameDelta = delta;
            gElapsedMs += delta;
            gWorld.Update();
        }
        return testing::internal::GetCapturedStdout();
    }

    int PutEnemy(int color, Vec2f pos) {
        int slot = TakeSlot(gWorld.enemiesInUse, kEnemyPoolSize, nullptr);
        sEnemy& e = gWorld.enemies[slot];
        e.color = color;
        e.ApplyColorTexture();
        e.inUse = true;
        e.selectable = true;
        e.missileIndex = -1;
        e.chainOrder = 0;
        e.pos = pos;
        e.velocity = Vec2f(0, 0);
        return slot;
    }

    // Sweeps the held button over the given places, one frame each, then releases.
    std::string Chain(std::initializer_list<Vec2f> places) {
        std::string out;
        for (Vec2f p : places) {
            Input(true, p.x, p.y);
            out += Frames(1);
        }
        Input(false, 900, 700);
        return out + Frames(1);
    }

    // Every spawn releases a wave of size enemies in one frame; what it printed.
    std::string ReleaseWaves(int size) {
        for (sDangerSpawn& s : gWorld.spawns) {
            s.waveTimer = 1;
            s.waveSizeMin = size;
            s.waveSizeRange = 1;
        }
        gWorld.spawnPause = 0;
        return Frames(1);
    }

    void DotOnShip() {
        int slot = TakeSlot(gWorld.dangerDotsInUse, kDangerDotPoolSize, nullptr);
        sDangerDot& d = gWorld.dangerDots[slot];
        d.inUse = true;
        d.pos = gWorld.player.pos;
        d.direction = Vec2f(1, 0);
    }
};
