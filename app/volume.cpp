#include "core/volume.h"

#include <GL/glew.h>

#include <iostream>

#include "core/platform.h"
#include "audio/audio.h"
#include "game/world.h"
#include "render/digits.h"
#include "render/draw.h"
#include "render/texture.h"
#include "saves/player_files.h"
#include "core/action_keys.h"
#include "settings/comfort.h"

sSettings gSettings;

namespace {

constexpr unsigned kShowMs = 1500;
// Where the setting is saved; "" when it must not be (no home, a newer or unusable file).
std::string gConfigFolder;
unsigned gShownUntil = 0;
bool gShown = false;

// The setting as it is when the write runs: in the browser, after any later key.
void WriteSettings() { SaveSettingsFile(gConfigFolder, gSettings, std::cout); }

}  // namespace

void LoadVolume() {
    std::string folder;
    bool usable = false;
    if (PlayerFolderPath(PlayerFolder::kConfig, folder)) gSettings = LoadSettingsFile(folder, usable, std::cout);
    gConfigFolder = usable ? folder : std::string();
    ApplyVolume();
}

void ApplyVolume() {
    SetMasterVolume(MasterVolume(gSettings));
    SetMusicAndEffectsLevels(MusicVolume(gSettings), EffectsVolume(gSettings));
    ApplyComfort();
}

bool OnVolumeKey(int key, unsigned nowTicks) {
    sSettings next = gSettings;
    if (IsActionKey(kActionVolumeDown, key)) {
        next.volume = next.volume > 0 ? next.volume - 1 : 0;
        next.muted = false;
    } else if (IsActionKey(kActionVolumeUp, key)) {
        next.volume = next.volume < kVolumeSteps ? next.volume + 1 : kVolumeSteps;
        next.muted = false;
    } else if (IsActionKey(kActionMute, key)) {
        next.muted = !next.muted;
    } else {
        return false;
    }
    gShown = true;
    gShownUntil = nowTicks + kShowMs;
    std::cout << "volume " << next.volume << (next.muted ? " muted" : "") << std::endl;
    if (next.volume == gSettings.volume && next.muted == gSettings.muted) return true;
    gSettings = next;
    ApplyVolume();
    KeepSettings();
    return true;
}

void KeepSettings() {
    if (!gConfigFolder.empty()) PlatformSavePlayerFiles(WriteSettings);
}

void DrawVolumeLevel(unsigned nowTicks) {
    if (!gShown) return;
    // Ticks wrap after 49 days: compare the difference.
    if (static_cast<int>(gShownUntil - nowTicks) <= 0) {
        gShown = false;
        return;
    }
    QuadEnableBlend();
    QuadBlendFunc(GL_SRC_ALPHA, GL_ONE);
    QuadColor(1, 1, 1, 1);
    // Small, in the top right corner, clear of the title and the display.
    const Vec2f label(128, 32), digit(16, 32);
    const float y = 740, digitsAt = 960;
    if (gSettings.muted) {
        GetTexture("Label muted.png")->Bind(0);
        DrawQuad(Vec2f(digitsAt + digit.x * 1.5f - label.x * 0.5f, y), label);
    } else {
        GetTexture("Label volume.png")->Bind(0);
        DrawQuad(Vec2f(digitsAt - digit.x * 0.8f - label.x * 0.5f, y), label);
        DrawNumber(gSettings.volume, Vec2f(digitsAt, y), digit);
    }
    // The splash screen is drawn without blending.
    if (gWorld.showSplash) QuadDisableBlend();
}
