/*
 * Looks up, names and rebinds the keys held in gSettings.keys, one per action. A rebinding is
 * checked first and changes only the settings in memory; storing them is a separate step.
 */
#include "core/action_keys.h"

#include "core/volume.h"

// Without the kNoKey test, a key reported as kNoKey would match an action that has none bound.
bool IsActionKey(eAction action, int key) {
    return action < kActionCount && key != kNoKey && gSettings.keys[action] == key;
}

std::string ActionKeyName(eAction action) {
    if (action >= kActionCount || gSettings.keys[action] == kNoKey) return std::string();
    return KeyName(gSettings.keys[action]);
}

bool BindActionKey(eAction action, int key, std::string& refusal) {
    refusal.clear();
    if (action >= kActionCount) return false;
    if (!BindableKey(key)) {
        refusal = KeyName(key).empty() ? "That key cannot be bound" : KeyName(key) + " always quits or goes back";
        return false;
    }
    const eAction holder = KeyHolder(gSettings.keys, action, key);
    if (holder != kActionCount) {
        refusal = KeyName(key) + " is taken by " + ActionLabel(holder);
        return false;
    }
    gSettings.keys[action] = key;
    return true;
}

bool DefaultKeysBound() { return gSettings.keys == DefaultKeyBindings(); }
