// The player's settings, kept in "settings.txt" in the player's config folder:
//
//   glowchain settings 1
//   volume 7
//   muted no
//   board https://board.example.org
//   name Ada
//   demo no      (only when the demo is turned off)
//   bind up Up   (one line for each key not the default one)
//   pad chain LeftShoulder  (the same for the pad's buttons)
//   motion reduced, flashes reduced, shape keep, music N, effects N,
//   demo-wait N  (each only when not the default)
//
// The volume is a level from 0 to 10 (tenths of full volume); muted is "yes"
// or "no". board is the world board finished games are sent to and name the
// player's name there; without a board line nothing is sent. Unknown names are skipped, so a later version of this version's
// file still reads. No SDL here: the fuzzer links this on its own.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "saves/bindings.h"
#include "saves/player_files.h"

constexpr int kSettingsVersion = 1;
constexpr int kVolumeSteps = 10;
constexpr const char* kSettingsFileName = "settings.txt";

struct sSettings {
    int volume = kVolumeSteps;
    bool muted = false;
    std::string board;  // "" when no board was named, or it was turned off
    std::string name;
    // The best game played on the splash screen after a minute untouched;
    // "demo no" turns it off (written only then).
    bool demo = true;
    // Seconds untouched before the demo; 0 for the game's own wait.
    int demoWait = 0;
    KeyBindings keys = DefaultKeyBindings();
    PadBindings pad = DefaultPadBindings();
    // Comfort: no level-clear shake; no full-screen flash more than three
    // times a second; the playfield kept 4:3 with bars in any window.
    bool motionReduced = false;
    bool flashesReduced = false;
    bool shapeKeep = false;
    // The music's and the effects' own levels, 0 to 10, under the master volume.
    int music = kVolumeSteps;
    int effects = kVolumeSteps;
};

constexpr int kDemoWaitLongest = 3600;

// kOk fills settings; otherwise they are left as they were. others, when
// given, gets the lines of names this version does not know, in order.
PlayerFileRead ParseSettings(const std::string& bytes, sSettings& settings,
                             std::vector<std::string>* others = nullptr);
// others: lines kept from the file for a later version of the game.
std::string FormatSettings(const sSettings& settings, const std::vector<std::string>& others = {});

// The master volume the settings give, 0 to 1.
float MasterVolume(const sSettings& settings);
// The music's and the effects' share of it, 0 to 1.
float MusicVolume(const sSettings& settings);
float EffectsVolume(const sSettings& settings);

// Reads folder/settings.txt (defaults when missing; a damaged one is moved
// aside). usable is false when the file must not be written.
sSettings LoadSettingsFile(const std::string& folder, bool& usable, std::ostream& log);
// Writes the settings safely under the file's lock, over the file as it is
// then (another game may have written since): never over one of a newer
// version or one that cannot be read, and keeping the lines of names it does
// not know. The folder is made when missing.
bool SaveSettingsFile(const std::string& folder, const sSettings& settings, std::ostream& log);
