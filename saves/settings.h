// The player's settings, kept in "settings.txt" in the player's config folder:
//
//   glowchain settings 1
//   volume 7
//   muted no
//
// The volume is a level from 0 to 10 (tenths of full volume); muted is "yes"
// or "no". Unknown names are skipped, so a later version of this version's
// file still reads. No SDL here: the fuzzer links this on its own.
#pragma once

#include <iosfwd>
#include <string>

#include "saves/player_files.h"

constexpr int kSettingsVersion = 1;
constexpr int kVolumeSteps = 10;
constexpr const char* kSettingsFileName = "settings.txt";

struct sSettings {
    int volume = kVolumeSteps;
    bool muted = false;
};

// kOk fills settings; otherwise they are left as they were.
PlayerFileRead ParseSettings(const std::string& bytes, sSettings& settings);
std::string FormatSettings(const sSettings& settings);

// The master volume the settings give, 0 to 1.
float MasterVolume(const sSettings& settings);

// Reads folder/settings.txt (defaults when missing; a damaged one is moved
// aside). usable is false when the file must not be written.
sSettings LoadSettingsFile(const std::string& folder, bool& usable, std::ostream& log);
// Writes the settings safely; the folder is made when missing.
bool SaveSettingsFile(const std::string& folder, const sSettings& settings, std::ostream& log);
