/*
 * Hands the comfort settings to the globals the drawing code reads, and writes the names of the
 * bound keys over pictures that leave room for them. ApplyComfort has to run after a change of the
 * settings: it picks the pictures and builds the texts in gLines, which the draw functions only
 * read. With the default keys the pictures already name them, and nothing is drawn over them.
 */
#include "settings/comfort.h"

#include <GL/glew.h>
#include <SDL.h>

#include <string>

#include "core/action_keys.h"
#include "core/display.h"
#include "core/volume.h"
#include "game/world.h"
#include "render/caption.h"
#include "render/draw.h"
#include "render/glyph_text.h"

namespace {

// Made once for each change of the keys: nothing is built in a frame.
struct sKeyLines {
    std::string fly, keys, resume;
    std::string up, left, down, right, flyWords;
};
sKeyLines gLines;

std::string Joined(std::initializer_list<std::string> words, const char* between) {
    std::string text;
    for (const std::string& word : words) {
        // An action without a key gives an empty word, left out along with its gap: "W", "" and
        // "S" become "W  S".
        if (word.empty()) continue;
        if (!text.empty()) text += between;
        text += word;
    }
    return text;
}

void MakeKeyLines() {
    const std::string up = ActionKeyName(kActionUp), left = ActionKeyName(kActionLeft),
                      down = ActionKeyName(kActionDown), right = ActionKeyName(kActionRight);
    gLines.fly = Joined({up, left, down, right}, "  ") + "  fly the ship";
    const std::string clear = ActionKeyName(kActionClear), pause = ActionKeyName(kActionPause),
                      full = ActionKeyName(kActionFullscreen);
    // The words go with the key: with no key for pausing the whole phrase is dropped, not just the
    // name.
    gLines.keys = Joined({clear.empty() ? "" : clear + " clears the arena", pause.empty() ? "" : pause + " pauses",
                          full.empty() ? "" : full + " full screen", "Esc quits"},
                         "   ");
    gLines.resume = pause.empty() ? "" : pause + " to resume";
    gLines.up = up;
    gLines.left = left;
    gLines.down = down;
    gLines.right = right;
    gLines.flyWords = Joined({up.empty() ? "" : up + " up", left.empty() ? "" : left + " left",
                              down.empty() ? "" : down + " down", right.empty() ? "" : right + " right"},
                             "   ");
}

constexpr const char* kFlyCaption = "Text TutorialWASD.png";
constexpr const char* kFlyCaptionKeys = "Text TutorialWASD keys.png";

// Looks at the four flight keys only, so a new key for pausing leaves the first hint's picture as
// it is.
bool FlyKeysBound() {
    const KeyBindings& d = DefaultKeyBindings();
    for (eAction a : {kActionUp, kActionLeft, kActionDown, kActionRight})
        if (gSettings.keys[a] != d[a]) return true;
    return false;
}

// A key's name in its cap, smaller when long, so that it stays within the cap.
void DrawCapKey(const std::string& name, float x, float y) {
    if (name.empty()) return;
    float height = 36;
    const float widest = 58;
    // A name 87 units wide at height 36 is drawn at 36 * 58 / 87 = 24, which brings it to 58.
    if (GlyphTextWidth(name, height) > widest) height *= widest / GlyphTextWidth(name, height);
    DrawGlyphText(name, x - GlyphTextWidth(name, height) / 2, y, height);
}

// The first hint's caps and line, where its picture leaves them empty
// (playfield units: the picture's own layout upside down).
void DrawFlyCaptionKeys(const std::string& imageName, float alpha) {
    // The overlay stays set whatever the keys are, so it must pass over captions that have no
    // empty caps.
    if (imageName != kFlyCaptionKeys) return;
    QuadColor(1, 1, 1, alpha);
    // The picture counts down from its top and the playfield up from its bottom: 222 down is 768 -
    // 222 = 546 up.
    DrawCapKey(gLines.up, 512, 768 - 222);
    DrawCapKey(gLines.left, 436, 768 - 298);
    DrawCapKey(gLines.down, 512, 768 - 298);
    DrawCapKey(gLines.right, 588, 768 - 298);
    QuadColor(0.75f, 1, 0.9f, alpha * 0.8f);
    DrawGlyphText(gLines.flyWords, 512 - GlyphTextWidth(gLines.flyWords, 26) / 2, 768 - 440, 26);
    // The colour stays set for whatever is drawn next, so it goes back to white.
    QuadColor(1, 1, 1, 1);
}

// Where the splash screen's picture leaves the key lines (playfield units).
constexpr float kFlyX = 242, kFlyY = 768 - 358, kFlyHeight = 24;
constexpr float kKeysY = 768 - 716, kKeysHeight = 18;

}  // namespace

void ApplyComfort() {
    gMotionReduced = gSettings.motionReduced;
    gFlashesReduced = gSettings.flashesReduced;
    if (gKeepShape != gSettings.shapeKeep) {
        gKeepShape = gSettings.shapeKeep;
        // Only when the shape really changed, and only once there is a window: at start-up there
        // may be none yet.
        if (SDL_GetVideoSurface() != nullptr) ResizeWindow(gWindowWidth, gWindowHeight);
    }
    // The splash picture changes with any key not the default, the caption only with a flight key.
    gSplashImage = DefaultKeysBound() ? "splash.png" : "splash keys.png";
    gFlyCaptionImage = FlyKeysBound() ? kFlyCaptionKeys : kFlyCaption;
    gCaptionOverlay = DrawFlyCaptionKeys;
    MakeKeyLines();
}

void DrawSplashKeys() {
    if (!gWorld.showSplash || DefaultKeysBound()) return;
    QuadEnableBlend();
    // Adds the text's light to the picture beneath, so the letters' dark surroundings do not show.
    QuadBlendFunc(GL_SRC_ALPHA, GL_ONE);
    QuadColor(1, 1, 1, 1);
    DrawGlyphText(gLines.fly, kFlyX, kFlyY, kFlyHeight);
    QuadColor(0.6f, 0.7f, 0.85f, 0.9f);
    DrawGlyphText(gLines.keys, 512 - GlyphTextWidth(gLines.keys, kKeysHeight) / 2, kKeysY, kKeysHeight);
    QuadColor(1, 1, 1, 1);
    // The splash screen is drawn without blending.
    QuadDisableBlend();
}

const char* PausedPanelImage(bool escapeGoesBack) {
    // Must ask the same question as DrawPausedKeys, or the panel would have an empty place with no
    // text, or text over text.
    if (DefaultKeysBound()) return escapeGoesBack ? "Paused back.png" : "Paused.png";
    return escapeGoesBack ? "Paused back keys.png" : "Paused keys.png";
}

void DrawPausedKeys() {
    if (DefaultKeysBound()) return;
    constexpr float height = 30;
    QuadColor(0.75f, 0.95f, 1.0f, 1);
    // The panel's line under its title, 512 by 256 units about the middle.
    DrawGlyphText(gLines.resume, 512 - GlyphTextWidth(gLines.resume, height) / 2, 384 + 128 - 172, height);
    QuadColor(1, 1, 1, 1);
}
