// The keys the player bound to the game's actions, as the game uses them: the
// one place that says which key does what and what it is called on screen
// (app/action_keys.cpp keeps them in the settings).
#pragma once

#include <string>

#include "saves/bindings.h"

// Whether key (an SDL 1.2 key code, as PlatformKeyIndex gives it) is the
// action's key now.
bool IsActionKey(eAction action, int key);
// The action's key as every text that names it shows it ("W", "Up"); "" when
// the action has no key.
std::string ActionKeyName(eAction action);
// Binds key to action in the game's settings (not saved here). False, with
// the reason in words, when another action that can be asked for at the same
// moment holds it, or the key cannot be bound.
bool BindActionKey(eAction action, int key, std::string& refusal);
// Whether every action has its default key: the game's own pictures name them.
bool DefaultKeysBound();
