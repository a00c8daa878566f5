// The player's controls as the settings file keeps them: every action the
// player can bind, its default key, and the names keys go by ("bind up Up").
// Key codes are SDL 1.2's, the game's key array index on every platform. No
// SDL here: the settings' fuzzer links this on its own.
#pragma once

#include <array>
#include <string>

enum eAction {
    kActionUp,
    kActionLeft,
    kActionDown,
    kActionRight,
    kActionChain,  // besides the mouse button, which always holds it
    kActionClear,
    kActionPause,
    kActionRecords,
    kActionWorld,
    kActionSettings,
    kActionFullscreen,
    kActionVolumeDown,
    kActionVolumeUp,
    kActionMute,
    kActionCount
};

// No key: the action has none (the chain's default).
constexpr int kNoKey = -1;

using KeyBindings = std::array<int, kActionCount>;

const KeyBindings& DefaultKeyBindings();
// The action's word in the settings file ("up", "volume-down").
const char* ActionWord(eAction action);
// What the settings screen calls it ("Fly up").
const char* ActionLabel(eAction action);
// kActionCount for a word no action has.
eAction ActionFromWord(const std::string& word);

// A key's name ("W", "Up", "Left Shift", "F11"); "none" for kNoKey, "" for a
// code that has no name.
std::string KeyName(int code);
// The code for a name, whatever its case; kNoKey for "none"; false for a
// name no key has.
bool KeyFromName(const std::string& name, int& code);

// Whether the two actions can be asked for at the same moment, so that one
// key cannot hold both: the play keys among themselves, the splash screen's
// among themselves, and the ones that work everywhere with every other.
bool ActionsMeet(eAction a, eAction b);
// The action other than action that holds key among bindings, or kActionCount.
eAction KeyHolder(const KeyBindings& bindings, eAction action, int key);
// The pad's buttons the player may give its actions; the right trigger
// always holds the chain too, as the mouse button does.
enum ePadAction { kPadChain, kPadPause, kPadConfirm, kPadActionCount };
enum ePadButton { kPadA, kPadB, kPadX, kPadY, kPadStart, kPadLeftShoulder, kPadRightShoulder, kPadButtonCount };
using PadBindings = std::array<int, kPadActionCount>;
const PadBindings& DefaultPadBindings();
// "chain", "pause", "start" in the settings file ("pad chain LeftShoulder").
const char* PadActionWord(ePadAction action);
const char* PadActionLabel(ePadAction action);
ePadAction PadActionFromWord(const std::string& word);
// "A", "B", "X", "Y", "Start", "LeftShoulder", "RightShoulder"; "" for others.
const char* PadButtonName(int button);
bool PadButtonFromName(const std::string& name, int& button);

// Whether the key can be bound at all (Escape always quits or goes back).
bool BindableKey(int key);
