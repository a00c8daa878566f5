/*
 * Runs the settings screen: one list of rows for the keys, the pad's buttons, the comfort settings
 * and Back. SettingsPass opens it when asked, then gives the keys noted since the last pass, the
 * pad and the pointer their turn, in that order, and draws. What the screen knows is in gScreen,
 * while the settings are changed in place in gSettings, after which Changed renews the texts
 * shown. While waiting is not kNothing, input is taken as the answer for the chosen row and not as
 * a command, and the chosen row cannot move.
 */
#include "settings/settings_screen.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <string>

#include "core/display.h"
#include "core/frame.h"
#include "core/gamepad.h"
#include "core/input.h"
#include "core/volume.h"
#include "core/window_mode.h"
#include "base/keys.h"
#include "game/world.h"
#include "records/records.h"
#include "records/records_watch.h"
#include "render/draw.h"
#include "render/framebuffer.h"
#include "render/glyph_text.h"
#include "render/texture.h"
#include "replay/watch_mark.h"
#include "saves/player_files.h"
#include "settings/comfort.h"
#include "core/action_keys.h"
#include "world_view/world_view.h"

namespace {

// The order is that of the rows on the screen and of kComfortLabels, so a new item needs its label
// at the same place.
enum eComfort { kMotion, kFlashes, kVolume, kMusic, kEffects, kDemo, kShape, kWindow, kFullscreen, kComfortCount };
const char* const kComfortLabels[kComfortCount] = {"Motion",     "Flashes", "Volume",      "Music",     "Effects",
                                                   "Demo",       "Shape",   "Window size", "Full screen"};

// The rows, top to bottom: every key, the pad's buttons, comfort, Back.
constexpr int kPadRow0 = kActionCount;
// A row number less the first row of its group gives the action, pad action or comfort item;
// RowLabel, MakeValues and Act all count on this.
constexpr int kComfortRow0 = kPadRow0 + kPadActionCount;
constexpr int kBackRow = kComfortRow0 + kComfortCount;
constexpr int kRowCount = kBackRow + 1;

constexpr float kRowTop = 664, kRowStep = 23, kTextHeight = 20, kLabelX = 140, kValueX = 560;
constexpr float kMessageY = 30;

// The demo's waits offered, seconds; 0 turns it off.
const int kDemoChoices[] = {0, 15, 30, 60, 120, 300};
// Stands for a demoWait of 0, and must be one of kDemoChoices for the row to step on from it.
constexpr int kDefaultDemoSeconds = 60;
const int kWindowChoices[][2] = {{800, 600}, {1024, 768}, {1280, 960}, {1600, 1200}, {1920, 1440}};
constexpr const char* kResolutionFile = "resolution.vimt";

// Keys beyond sixteen between two passes are dropped.
constexpr int kKeyQueue = 16;

enum class eWaiting { kNothing, kKey, kPadButton };

struct sScreen {
    bool open = false;
    // Set when Escape closes the screen, until the key is up: the same press can then be told from
    // a new one.
    bool holdEscape = false;
    int chosen = 0;
    eWaiting waiting = eWaiting::kNothing;
    int keys[kKeyQueue] = {};
    int keyCount = 0;
    std::string message;
    sResolution window;  // as the resolution file has it
    float prevMouseX = -1, prevMouseY = -1;
    // Indexed by row, so drawing a frame does not have to build the texts again.
    std::string values[kRowCount];  // the right column, made when a value changes
};
sScreen gScreen;

const char* kHint = "Up, Down: choose   Enter: change   Left, Right: less, more   Esc: back";

// Puts two settings into one number: 0 with the demo off, 60 when no wait is set, otherwise the
// wait itself.
int DemoSeconds() {
    if (!gSettings.demo) return 0;
    return gSettings.demoWait > 0 ? gSettings.demoWait : kDefaultDemoSeconds;
}

std::string ComfortValue(int item) {
    const sSettings& s = gSettings;
    switch (item) {
    case kMotion: return s.motionReduced ? "reduced: no shake" : "full";
    case kFlashes: return s.flashesReduced ? "reduced: slow shake" : "full";
    // A muted volume still shows its level, which comes back with the sound.
    case kVolume: return std::to_string(s.volume) + (s.muted ? " (muted)" : "");
    case kMusic: return std::to_string(s.music);
    case kEffects: return std::to_string(s.effects);
    case kDemo: return DemoSeconds() == 0 ? std::string("off") : "after " + std::to_string(DemoSeconds()) + " s";
    case kShape: return s.shapeKeep ? "kept 4:3, bars" : "stretched";
    case kWindow: return std::to_string(gScreen.window.width) + " x " + std::to_string(gScreen.window.height);
    case kFullscreen: return gScreen.window.fullscreen ? "yes" : "no";
    default: return "";
    }
}

void MakeValues() {
    sScreen& v = gScreen;
    for (int a = 0; a < kActionCount; ++a) {
        const std::string name = ActionKeyName(eAction(a));
        v.values[a] = name.empty() ? (a == kActionChain ? "mouse button only" : "none") : name;
    }
    // Replaces what the loop gave this row, because the mouse button chains whatever key is bound.
    v.values[kActionChain] = ActionKeyName(kActionChain).empty() ? "mouse button only"
                                                                 : ActionKeyName(kActionChain) + " and the mouse button";
    for (int p = 0; p < kPadActionCount; ++p) {
        const int button = gSettings.pad[p];
        v.values[kPadRow0 + p] = button < 0 ? std::string("none") : PadButtonName(button);
    }
    // Adds to the text the loop has just set, so it must come after it; on its own it would grow
    // with each call.
    v.values[kPadRow0 + kPadChain] += " and the right trigger";
    // The window rows read gScreen.window, which OpenSettings therefore fills before it calls
    // MakeValues.
    for (int c = 0; c < kComfortCount; ++c) v.values[kComfortRow0 + c] = ComfortValue(c);
    v.values[kBackRow].clear();
}

std::string RowLabel(int row) {
    // The tests go up the list, so each needs only the end of its group.
    if (row < kPadRow0) return ActionLabel(eAction(row));
    if (row < kComfortRow0) return PadActionLabel(ePadAction(row - kPadRow0));
    if (row < kBackRow) return kComfortLabels[row - kComfortRow0];
    return "Back";
}

float RowY(int row) { return kRowTop - kRowStep * static_cast<float>(row); }

void Changed() {
    // New bindings and comfort steps end here. The texts are made last, from the settings as they
    // then stand.
    ApplyVolume();
    KeepSettings();
    MakeValues();
}

// The resolution file as the game reads it at its start.
void WriteResolution() {
    const sResolution& r = gScreen.window;
    // The labels, the colon after true or false and the line breaks are the file's format; a
    // change here needs the same change in its reader.
    const std::string text = std::string("Fullscreen (true or false):") + (r.fullscreen ? "true" : "false") +
                             ":\nWindow width:" + std::to_string(r.width) + "\nWindow height:" +
                             std::to_string(r.height) + "\n";
    // The name has no folder, so the file lies in the working directory, not with the player's
    // settings. A failure leaves its message, which ChangeComfort looks for.
    if (!WriteFileSafely(kResolutionFile, text)) {
        gScreen.message = "The window's size cannot be saved here: resolution.vimt cannot be written";
        std::cout << "settings: cannot write " << kResolutionFile << std::endl;
    }
}

// In C++ -1 % 6 is -1, so count is added before the second remainder: one step back from 0 of 6
// gives 5, and one on from 5 gives 0.
int Cycle(int value, int count, int by) { return ((value + by) % count + count) % count; }

void StepLevel(int& level, int by) {
    level += by;
    // Levels stop at their ends and do not wrap round: a step up from full volume must not make
    // silence.
    if (level < 0) level = 0;
    if (level > kVolumeSteps) level = kVolumeSteps;
}

// A comfort row's value moved by one step (by is -1 or 1).
void ChangeComfort(int item, int by) {
    sSettings& s = gSettings;
    sScreen& v = gScreen;
    // Cleared before the step, since the window row takes an empty message after WriteResolution
    // to mean that it was written.
    v.message.clear();
    switch (item) {
    case kMotion: s.motionReduced = !s.motionReduced; break;
    case kFlashes: s.flashesReduced = !s.flashesReduced; break;
    case kVolume:
        StepLevel(s.volume, by);
        // A step either way ends muting, even one that leaves the level at 0 or 10.
        s.muted = false;
        break;
    case kMusic: StepLevel(s.music, by); break;
    case kEffects: StepLevel(s.effects, by); break;
    case kDemo: {
        const int count = static_cast<int>(sizeof kDemoChoices / sizeof kDemoChoices[0]);
        // A wait not on offer, such as 45 from a file edited by hand, counts as place 0: a step
        // right gives 15, a step left 300.
        int at = 0;
        for (int i = 0; i < count; ++i)
            if (kDemoChoices[i] == DemoSeconds()) at = i;
        const int next = kDemoChoices[Cycle(at, count, by)];
        s.demo = next != 0;
        // Off and the usual 60 seconds are both stored as 0, and demo tells them apart; the file
        // then needs no demo-wait line.
        s.demoWait = next == 0 || next == kDefaultDemoSeconds ? 0 : next;
        break;
    }
    case kShape: s.shapeKeep = !s.shapeKeep; break;
    case kWindow: {
        const int count = static_cast<int>(sizeof kWindowChoices / sizeof kWindowChoices[0]);
        // -1 marks a size not on the list. A step right then starts at the first, 800 x 600, and a
        // step left at the last, 1920 x 1440.
        int at = -1;
        for (int i = 0; i < count; ++i)
            if (kWindowChoices[i][0] == v.window.width && kWindowChoices[i][1] == v.window.height) at = i;
        const int next = at < 0 ? (by > 0 ? 0 : count - 1) : Cycle(at, count, by);
        v.window.width = kWindowChoices[next][0];
        v.window.height = kWindowChoices[next][1];
        WriteResolution();
        if (v.message.empty()) v.message = "The window opens at this size from the next start";
        break;
    }
    case kFullscreen: {
        ToggleFullscreen();
        const SDL_Surface* screen = SDL_GetVideoSurface();
        // Asks the window what it is now, as the switch may not have worked; only without a window
        // is the old value turned round.
        v.window.fullscreen = screen != nullptr ? (screen->flags & SDL_FULLSCREEN) != 0 : !v.window.fullscreen;
        WriteResolution();
        break;
    }
    default: break;
    }
    // Also needed for the two window rows, which change nothing in gSettings but have a new text
    // to show.
    Changed();
}

void Close() {
    sScreen& v = gScreen;
    v.open = false;
    v.waiting = eWaiting::kNothing;
    v.message.clear();
    RestartDemoWait();
}

// Enter, a click or the pad's A on the chosen row.
void Act() {
    sScreen& v = gScreen;
    const int row = v.chosen;
    v.message.clear();
    if (row < kPadRow0) {
        // Holds from the next key on, even one already noted in the same pass.
        v.waiting = eWaiting::kKey;
        v.message = std::string("Press the key for ") + ActionLabel(eAction(row)) + "   (Esc: keep " +
                    v.values[row] + ", Backspace: none)";
    } else if (row < kComfortRow0) {
        v.waiting = eWaiting::kPadButton;
        v.message = std::string("Press the pad's button for ") + PadActionLabel(ePadAction(row - kPadRow0)) +
                    "   (Esc: keep " + PadButtonName(gSettings.pad[row - kPadRow0]) + ")";
    } else if (row < kBackRow) {
        // Enter only steps forward, so the last choice of a list is followed by the first.
        ChangeComfort(row - kComfortRow0, 1);
    } else {
        Close();
    }
}

void Choose(int row) {
    // The list stops at its ends: up from the first row stays there.
    if (row < 0) row = 0;
    if (row >= kRowCount) row = kRowCount - 1;
    gScreen.chosen = row;
}


void TakeBoundKey(int key) {
    sScreen& v = gScreen;
    // The key rows start at 0, so the row is the action. Only Act starts this wait, and only on a
    // key row.
    const eAction action = static_cast<eAction>(v.chosen);
    v.waiting = eWaiting::kNothing;
    if (key == kKeyEscape) {
        v.message.clear();
        return;
    }
    // Backspace takes the key away: the action then has none (the mouse still chains).
    std::string refusal;
    // A refused key ends the wait too: the old key stays, the reason is shown, and Enter has to be
    // pressed again for another try.
    if (!BindActionKey(action, key == kKeyBackspace ? kNoKey : key, refusal)) {
        v.message = refusal;
        std::cout << "settings: " << refusal << std::endl;
        return;
    }
    v.message = std::string(ActionLabel(action)) + ": " + (ActionKeyName(action).empty() ? "none" : ActionKeyName(action));
    Changed();
}

void TakePadButton(int button) {
    sScreen& v = gScreen;
    const int action = v.chosen - kPadRow0;
    v.waiting = eWaiting::kNothing;
    // A button in use is refused here, whereas a settings file that names one twice gives it to
    // the later line. Pressing the action's own button again is accepted.
    for (int other = 0; other < kPadActionCount; ++other) {
        if (other != action && gSettings.pad[other] == button) {
            v.message = std::string(PadButtonName(button)) + " is taken by " + PadActionLabel(ePadAction(other));
            std::cout << "settings: " << v.message << std::endl;
            return;
        }
    }
    gSettings.pad[action] = button;
    v.message = std::string(PadActionLabel(ePadAction(action))) + ": " + PadButtonName(button);
    Changed();
}

void OnKey(int key) {
    sScreen& v = gScreen;
    if (v.waiting == eWaiting::kKey) {
        TakeBoundKey(key);
        return;
    }
    if (v.waiting == eWaiting::kPadButton) {
        // Only Escape is heard from the keyboard: it keeps the button.
        if (key == kKeyEscape) {
            v.waiting = eWaiting::kNothing;
            v.message.clear();
        }
        return;
    }
    if (key == kKeyEscape) {
        // Only a close by Escape sets this; Back and the pad's B leave no key held.
        v.holdEscape = true;
        Close();
    } else if (key == kKeyUp) {
        Choose(v.chosen - 1);
    } else if (key == kKeyDown) {
        Choose(v.chosen + 1);
    } else if (key == kKeyReturn || key == kKeyPadEnter || key == kKeySpace) {
        Act();
    } else if ((key == kKeyLeft || key == kKeyRight) && v.chosen >= kComfortRow0 && v.chosen < kBackRow) {
        // Left and right do nothing on a key row, a pad row or Back, which have no value to step
        // through.
        ChangeComfort(v.chosen - kComfortRow0, key == kKeyRight ? 1 : -1);
    } else if (IsActionKey(kActionFullscreen, key)) {
        // This and the volume keys are asked after the list's own keys, so an action bound to an
        // arrow or Space does not take that key from the list.
        ToggleFullscreen();
    } else if (OnVolumeKey(key, SDL_GetTicks())) {
        MakeValues();
    }
}

int PressedPadButton(const sPadState& pad, const sPadState& was) {
    // The button must have been up in the pass before. So the A that chose a row, still held in
    // the next pass, is not bound to it. Of two pressed at once the lower number counts.
    for (int b = 0; b < kPadButtonCount; ++b)
        if (PadButtonDown(pad, b) && !PadButtonDown(was, b)) return b;
    return -1;
}

void OnPad(const sPadState& pad, const sPadState& was) {
    sScreen& v = gScreen;
    const int pressed = PressedPadButton(pad, was);
    if (v.waiting == eWaiting::kPadButton) {
        // B is no way out here, as it may be the very button wanted; Escape or a click ends the
        // wait.
        if (pressed >= 0) TakePadButton(pressed);
        return;
    }
    if (v.waiting == eWaiting::kKey) {
        // The pad's B keeps the key.
        if (pressed == kPadB) {
            v.waiting = eWaiting::kNothing;
            v.message.clear();
        }
        return;
    }
    const int step = PadRowStep(pad, was);
    if (step != 0) Choose(v.chosen + step);
    if (pressed == kPadA) Act();
    if (pressed == kPadB) Close();
    // Read after the step up or down, so a press to the side acts on the row chosen by then.
    const bool comfort = v.chosen >= kComfortRow0 && v.chosen < kBackRow;
    if (comfort && pad.dpadRight && !was.dpadRight) ChangeComfort(v.chosen - kComfortRow0, 1);
    if (comfort && pad.dpadLeft && !was.dpadLeft) ChangeComfort(v.chosen - kComfortRow0, -1);
}

int RowUnderPointer() {
    // The pointer comes as a share of the window; this brings it to the 1024 by 768 units in which
    // the rows are laid out.
    const float x = MouseX() * 1024, y = MouseY() * 768;
    if (x < 60 || x > 964) return -1;
    // Each row reaches 11.5 units up and down from its middle, so with a step of 23 the rows meet
    // without gaps; on a shared edge the upper row is taken.
    for (int row = 0; row < kRowCount; ++row)
        if (std::fabs(y - RowY(row)) <= kRowStep / 2) return row;
    return -1;
}

void OnPointer() {
    sScreen& v = gScreen;
    // Without this a pointer lying still on a row would take the choice back in each pass and undo
    // the arrow keys.
    const bool moved = MouseX() != v.prevMouseX || MouseY() != v.prevMouseY;
    v.prevMouseX = MouseX();
    v.prevMouseY = MouseY();
    if (v.waiting != eWaiting::kNothing) {
        // A click elsewhere keeps what was bound.
        if (IsMouseClicked()) {
            v.waiting = eWaiting::kNothing;
            v.message.clear();
        }
        return;
    }
    const int row = RowUnderPointer();
    if (row < 0) return;
    if (moved) Choose(row);
    if (IsMouseClicked()) {
        // A click chooses its row even when the pointer has not moved, or Act would work on the
        // row the keys had reached.
        Choose(row);
        Act();
    }
}

bool PointerOnLabel() {
    const float x = MouseX() * 1024, y = MouseY() * 768;
    return std::fabs(x - kSettingsLabelAt.x) <= kSettingsWordsSize.x / 2 &&
           std::fabs(y - kSettingsLabelAt.y) <= kSettingsWordsSize.y / 2;
}

void Draw(unsigned nowTicks) {
    const sScreen& v = gScreen;
    DrawRecordsPanel();
    // The bar under the chosen row covers what is behind it; the label and the texts after it are
    // added as light.
    QuadBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GetTexture("Records row.png")->Bind(0);
    // Two units higher than a row, so it reaches one unit into each neighbour.
    DrawQuad(Vec2f(512, RowY(v.chosen)), Vec2f(900, kRowStep + 2));
    QuadBlendFunc(GL_SRC_ALPHA, GL_ONE);
    QuadColor(1, 1, 1, 1);
    GetTexture("Label settings.png")->Bind(0);
    DrawQuad(Vec2f(512, 722), Vec2f(288, 72));
    for (int row = 0; row < kRowCount; ++row) {
        const bool waiting = row == v.chosen && v.waiting != eWaiting::kNothing;
        QuadColor(0.7f, 0.9f, 1.0f, 1);
        DrawGlyphText(RowLabel(row), kLabelX, RowY(row), kTextHeight);
        QuadColor(1, waiting ? 0.85f : 1, waiting ? 0.4f : 1, 1);
        // The views point at texts in gScreen or at constants, which outlive the call, so nothing
        // is copied.
        DrawGlyphText(waiting ? std::string_view("...") : std::string_view(v.values[row]), kValueX, RowY(row),
                      kTextHeight);
    }
    // A message takes the hint's place until it is cleared.
    const std::string_view line = v.message.empty() ? std::string_view(kHint) : std::string_view(v.message);
    QuadColor(1, 0.85f, 0.4f, 1);
    DrawGlyphText(line, 512 - GlyphTextWidth(line, 18) / 2, kMessageY, 18);
    QuadColor(1, 1, 1, 1);
    DrawVolumeLevel(nowTicks);
    gFrameBuffer.Unbind();
}

}  // namespace

void NoteSettingsKey(int key) {
    sScreen& v = gScreen;
    // Only notes the key; it is acted on in the next SettingsPass with the screen open.
    if (v.keyCount < kKeyQueue) v.keys[v.keyCount++] = key;
}

bool SettingsOpen() { return gScreen.open; }

void OpenSettings() {
    sScreen& v = gScreen;
    v.open = true;
    v.waiting = eWaiting::kNothing;
    // A pass with the screen closed returns before it empties the queue, so keys noted earlier
    // must go here or they would act on the list at once.
    v.keyCount = 0;
    v.message.clear();
    v.window = sResolution();
    // The size in use is filled in as a starting value before the file is read.
    v.window.width = gWindowWidth;
    v.window.height = gWindowHeight;
    ReadResolutionFile(kResolutionFile, v.window);
    // Taken now so that the first pass sees no movement, and the row chosen last time, which is
    // not reset, stays chosen.
    v.prevMouseX = MouseX();
    v.prevMouseY = MouseY();
    MakeValues();
}

bool SettingsPass(unsigned nowTicks) {
    sScreen& v = gScreen;
    if (!v.open) {
        // The label's click, or the pad's X, on the splash screen with nothing over it.
        const bool asked = (IsMouseClicked() && PointerOnLabel()) || (gPadState.x && !gPrevPadState.x);
        // False says that the screen is closed and that the pass did nothing.
        if (!asked || RecordsOpen() || RecordsWatching()) return false;
        OpenSettings();
    }
    // Tests open at each key: once Escape or Back has closed the screen, the keys noted after it
    // are dropped.
    for (int i = 0; i < v.keyCount && v.open; ++i) OnKey(v.keys[i]);
    v.keyCount = 0;
    if (v.open) OnPad(gPadState, gPrevPadState);
    if (v.open) OnPointer();
    // The time spent here is no part of the next game's.
    HoldFrameClock(nowTicks);
    if (!v.open) return true;  // the splash screen comes back in the next pass
    Draw(nowTicks);
    return true;
}

bool SettingsEscapeHeldOver() {
    // The hold ends only when this is called with Escape up, so it has to be asked again after the
    // screen closes.
    if (gScreen.holdEscape && !IsKeyDown(kKeyEscape)) gScreen.holdEscape = false;
    return gScreen.holdEscape;
}
