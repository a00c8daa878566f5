/*
 * Holds the default controls and translates actions, keys and pad buttons to and from the words of
 * the settings file. The tables are indexed by the enums, so their order is the link between an
 * action and its words. KeyName and KeyFromName are a pair and must cover the same codes, or a
 * binding once written could not be read back. ActionsMeet and KeyHolder decide when two actions
 * may share a key.
 */
#include "saves/bindings.h"

#include <cctype>

#include "base/keys.h"

namespace {


struct sNamedKey {
    int code;
    const char* name;
};

// Names as SDL 2 spells them, for keys whose name is not their character.
const sNamedKey kNamedKeys[] = {
    {kKeyBackspace, "Backspace"}, {kKeyTab, "Tab"}, {kKeyReturn, "Return"}, {kKeyEscape, "Escape"},
    {kKeySpace, "Space"}, {kKeyDelete, "Delete"}, {266, "Keypad ."}, {267, "Keypad /"}, {268, "Keypad *"},
    {269, "Keypad -"}, {270, "Keypad +"}, {271, "Keypad Enter"}, {272, "Keypad ="}, {kKeyUp, "Up"},
    {274, "Down"}, {275, "Right"}, {276, "Left"}, {277, "Insert"}, {278, "Home"}, {279, "End"},
    {280, "PageUp"}, {281, "PageDown"}, {300, "Numlock"}, {301, "CapsLock"}, {302, "ScrollLock"},
    {303, "Right Shift"}, {304, "Left Shift"}, {305, "Right Ctrl"}, {306, "Left Ctrl"}, {307, "Right Alt"},
    {308, "Left Alt"},
};

// In eAction's order. 'w' stands twice, for flying up and for the world board: one is a play key,
// the other a splash screen key, so they never meet.
const KeyBindings kDefaults = {'w', 'a', 's', 'd', kNoKey, 'r', 'p', kKeyTab, 'w', 'o', 282 + 10 /* F11 */,
                               '-', '=', 'm'};

// A new action needs its entry at the same place here, in kLabels and in kDefaults.
const char* const kWords[kActionCount] = {"up",       "left",     "down",       "right",       "chain",
                                          "clear",    "pause",    "records",    "world",       "settings",
                                          "fullscreen", "volume-down", "volume-up", "mute"};
const char* const kLabels[kActionCount] = {"Fly up",      "Fly left",     "Fly down",   "Fly right",
                                           "Chain",       "Clear arena",  "Pause",      "Records",
                                           "World",       "Settings",     "Full screen", "Volume down",
                                           "Volume up",   "Mute"};

enum class eWhen { kPlay, kSplash, kAlways };

// Goes by the enum's order: up to kActionPause is play, from there to kActionSettings the splash
// screen, the rest everywhere. An action added in the wrong stretch gets the wrong conflicts.
eWhen When(eAction action) {
    if (action <= kActionPause) return eWhen::kPlay;
    if (action <= kActionSettings) return eWhen::kSplash;
    return eWhen::kAlways;
}

// Equal apart from case, over the full length: a mere beginning does not match. The casts matter
// because tolower is undefined for negative chars.
bool SameWords(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return i == a.size() && b[i] == '\0';
}

}  // namespace

const KeyBindings& DefaultKeyBindings() { return kDefaults; }

const char* ActionWord(eAction action) { return action < kActionCount ? kWords[action] : ""; }
const char* ActionLabel(eAction action) { return action < kActionCount ? kLabels[action] : ""; }

// The case must match here, unlike in key names.
eAction ActionFromWord(const std::string& word) {
    for (int a = 0; a < kActionCount; ++a)
        if (word == kWords[a]) return static_cast<eAction>(a);
    return kActionCount;
}

std::string KeyName(int code) {
    if (code == kNoKey) return "none";
    // The table goes first, as Space and Delete are named there and the character range below
    // leaves both out.
    for (const sNamedKey& key : kNamedKeys)
        if (key.code == code) return key.name;
    if (code >= 'a' && code <= 'z') return std::string(1, static_cast<char>(code - 'a' + 'A'));
    // Codes 'A' to 'Z' get no name: letter keys have the small letter's code, shown as a capital
    // above.
    if (code > kKeySpace && code < kKeyDelete && !(code >= 'A' && code <= 'Z')) return std::string(1, static_cast<char>(code));
    if (code >= kKeyPad0 && code < kKeyPad0 + 10) return "Keypad " + std::to_string(code - kKeyPad0);
    if (code >= kKeyF1 && code < kKeyF1 + 15) return "F" + std::to_string(code - kKeyF1 + 1);
    return "";
}

// On false, code is left as it was.
bool KeyFromName(const std::string& name, int& code) {
    if (SameWords(name, "none")) {
        code = kNoKey;
        return true;
    }
    if (name.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(name[0]);
        if (c <= kKeySpace || c >= kKeyDelete) return false;
        // Undoes KeyName's capitals: "W" and "w" both give 'w'.
        code = std::tolower(c);
        return true;
    }
    for (const sNamedKey& key : kNamedKeys) {
        if (SameWords(name, key.name)) {
            code = key.code;
            return true;
        }
    }
    // Builds the names just as KeyName does; the 10 pad digits and 15 function keys here must
    // change together with its ranges.
    for (int pad = 0; pad < 10; ++pad) {
        if (SameWords(name, ("Keypad " + std::to_string(pad)).c_str())) {
            code = kKeyPad0 + pad;
            return true;
        }
    }
    for (int f = 0; f < 15; ++f) {
        if (SameWords(name, ("F" + std::to_string(f + 1)).c_str())) {
            code = kKeyF1 + f;
            return true;
        }
    }
    return false;
}

bool ActionsMeet(eAction a, eAction b) {
    const eWhen wa = When(a), wb = When(b);
    return wa == eWhen::kAlways || wb == eWhen::kAlways || wa == wb;
}

// The first holder in eAction's order. Unbound actions all share kNoKey, so that is never a
// conflict.
eAction KeyHolder(const KeyBindings& bindings, eAction action, int key) {
    if (key == kNoKey) return kActionCount;
    for (int other = 0; other < kActionCount; ++other) {
        const eAction o = static_cast<eAction>(other);
        if (o != action && bindings[o] == key && ActionsMeet(action, o)) return o;
    }
    return kActionCount;
}

// kNoKey is allowed, which is how an action is left without a key. A code without a name is
// refused, since the settings file keeps keys by name.
bool BindableKey(int key) { return key == kNoKey || (key != kKeyEscape && !KeyName(key).empty()); }

namespace {

const PadBindings kPadDefaults = {kPadRightShoulder, kPadStart, kPadA};
// "start" is the word for kPadConfirm, not to be confused with the button "Start" below, which
// pauses by default.
const char* const kPadWords[kPadActionCount] = {"chain", "pause", "start"};
const char* const kPadLabels[kPadActionCount] = {"Pad chain", "Pad pause", "Pad start"};
const char* const kPadButtons[kPadButtonCount] = {"A", "B", "X", "Y", "Start", "LeftShoulder", "RightShoulder"};

}  // namespace

const PadBindings& DefaultPadBindings() { return kPadDefaults; }
const char* PadActionWord(ePadAction action) { return action < kPadActionCount ? kPadWords[action] : ""; }
const char* PadActionLabel(ePadAction action) { return action < kPadActionCount ? kPadLabels[action] : ""; }

ePadAction PadActionFromWord(const std::string& word) {
    for (int a = 0; a < kPadActionCount; ++a)
        if (word == kPadWords[a]) return static_cast<ePadAction>(a);
    return kPadActionCount;
}

// Checked at both ends because bindings hold plain ints, not ePadButton.
const char* PadButtonName(int button) { return button >= 0 && button < kPadButtonCount ? kPadButtons[button] : ""; }

// Ignores case, as key names do; button is untouched on false.
bool PadButtonFromName(const std::string& name, int& button) {
    for (int b = 0; b < kPadButtonCount; ++b) {
        if (SameWords(name, kPadButtons[b])) {
            button = b;
            return true;
        }
    }
    return false;
}
