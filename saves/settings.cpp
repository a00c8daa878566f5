/*
 * Turns the text of the settings file into an sSettings and back, and loads and saves it with the
 * file's lock taken. Parsing works on a copy and hands it out only after the last line was
 * accepted, so a damaged file changes nothing for the caller. Lines with a name, action, key or
 * button not known here travel as plain text from ParseSettings to FormatSettings. That is why a
 * save reads the file again first: without it those lines would be lost.
 */
#include "saves/settings.h"

#include "saves/outbox.h"

#include <ostream>
#include <vector>

namespace {

constexpr std::size_t kSettingsFileLimit = 4096;

std::string SettingsPath(const std::string& folder) { return folder + "/" + kSettingsFileName; }

// A level 0 to 10, as the volume line has it.
bool ReadLevel(const std::string& value, int& level) {
    // "10" is the one level of two characters; anything else must be a single digit, so "07", "+7"
    // and an empty value are refused.
    if (value == "10") {
        level = 10;
        return true;
    }
    if (value.size() != 1 || value[0] < '0' || value[0] > '9') return false;
    level = value[0] - '0';
    return true;
}

bool ReadSeconds(const std::string& value, int& seconds) {
    // A first digit of 0 is refused, and with it "0" itself: the game's own wait is told by
    // leaving the line out. Four digits at most keep n at 9999 or less, so the sum cannot overflow
    // before it is compared with the longest wait.
    if (value.empty() || value.size() > 4 || value[0] == '0') return false;
    int n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n > kDemoWaitLongest) return false;
    seconds = n;
    return true;
}

// "bind ACTION KEY": true when it binds one of this version's actions to a
// key it knows; any other is a later version's and kept as it stands.
bool ReadBinding(const std::string& value, KeyBindings& keys, std::vector<eAction>& bound) {
    const std::string::size_type space = value.find(' ');
    // The key's name is all that follows the first space, so a name with spaces in it stays whole.
    if (space == std::string::npos) return false;
    const eAction action = ActionFromWord(value.substr(0, space));
    int key = kNoKey;
    if (action == kActionCount || !KeyFromName(value.substr(space + 1), key) || !BindableKey(key)) return false;
    keys[action] = key;
    // Keeps the order of the lines, with repeats; SettleBindings finds the later line by it.
    bound.push_back(action);
    return true;
}

// "pad ACTION BUTTON", kept as it stands when not this version's. Two actions
// on one button: the later line wins, the other goes back to its default, or
// to no button should that be taken too.
bool ReadPadBinding(const std::string& value, PadBindings& pad) {
    const std::string::size_type space = value.find(' ');
    if (space == std::string::npos) return false;
    const ePadAction action = PadActionFromWord(value.substr(0, space));
    int button = 0;
    if (action == kPadActionCount || !PadButtonFromName(value.substr(space + 1), button)) return false;
    // Example: an action with default button 1 was moved to 5 by an earlier line, and this line
    // gives 5 to another. The first goes back to 1, unless a third action holds 1; then it gets
    // -1, no button.
    for (int other = 0; other < kPadActionCount; ++other) {
        if (other == action || pad[other] != button) continue;
        const int fallback = DefaultPadBindings()[other];
        bool taken = fallback == button;
        // The action being bound is left out of the search, as its old button is about to be free.
        for (int a = 0; a < kPadActionCount; ++a) taken = taken || (a != other && a != action && pad[a] == fallback);
        pad[other] = taken ? -1 : fallback;
    }
    pad[action] = button;
    return true;
}

// Two actions on one key (a hand-edited file): the one the file named keeps
// it, a default gives way; of two the file named, the later line wins.
void SettleBindings(KeyBindings& keys, const std::vector<eAction>& bound) {
    auto named = [&](int action) {
        int last = -1;
        for (std::size_t i = 0; i < bound.size(); ++i)
            if (bound[i] == action) last = static_cast<int>(i);
        return last;
    };
    for (int a = 0; a < kActionCount; ++a) {
        for (int b = a + 1; b < kActionCount; ++b) {
            // Actions without a key never clash, and two that do not meet may share one key.
            if (keys[a] == kNoKey || keys[a] != keys[b] || !ActionsMeet(eAction(a), eAction(b))) continue;
            // The loser is left without a key; unlike a pad button, it does not fall back to its
            // default.
            keys[named(a) < named(b) ? a : b] = kNoKey;
        }
    }
}

}  // namespace

PlayerFileRead ParseSettings(const std::string& bytes, sSettings& settings, std::vector<std::string>* others) {
    std::vector<std::string> lines;
    PlayerFileRead read = SplitPlayerFile(bytes, "settings", kSettingsVersion, lines);
    if (read != PlayerFileRead::kOk) return read;
    // Starts from the caller's values, so a name missing from the file keeps what was there. When
    // a name comes twice, the later line counts.
    sSettings found = settings;
    std::vector<std::string> unknown;
    std::vector<eAction> bound;
    for (const std::string& line : lines) {
        std::string::size_type space = line.find(' ');
        // Even a line with an unknown name needs a space, or the whole file counts as damaged.
        if (space == std::string::npos) return PlayerFileRead::kDamaged;
        const std::string name = line.substr(0, space), value = line.substr(space + 1);
        if (name == "volume") {
            if (!ReadLevel(value, found.volume)) return PlayerFileRead::kDamaged;
        } else if (name == "music") {
            if (!ReadLevel(value, found.music)) return PlayerFileRead::kDamaged;
        } else if (name == "effects") {
            if (!ReadLevel(value, found.effects)) return PlayerFileRead::kDamaged;
        } else if (name == "motion") {
            if (value != "reduced" && value != "full") return PlayerFileRead::kDamaged;
            found.motionReduced = value == "reduced";
        } else if (name == "flashes") {
            if (value != "reduced" && value != "full") return PlayerFileRead::kDamaged;
            found.flashesReduced = value == "reduced";
        } else if (name == "shape") {
            if (value != "keep" && value != "stretch") return PlayerFileRead::kDamaged;
            found.shapeKeep = value == "keep";
        } else if (name == "demo-wait") {
            if (!ReadSeconds(value, found.demoWait)) return PlayerFileRead::kDamaged;
        } else if (name == "pad") {
            // A pad or bind line that cannot be read is kept, not called damage: it may name a
            // button or key of a later version. A bad value for the other known names refuses the
            // whole file.
            if (!ReadPadBinding(value, found.pad)) unknown.push_back(line);
        } else if (name == "bind") {
            if (!ReadBinding(value, found.keys, bound)) unknown.push_back(line);
        } else if (name == "muted") {
            if (value != "yes" && value != "no") return PlayerFileRead::kDamaged;
            found.muted = value == "yes";
        } else if (name == "board") {
            if (!ValidBoardUrl(value)) return PlayerFileRead::kDamaged;
            found.board = value;
        } else if (name == "name") {
            if (!ValidBoardName(value)) return PlayerFileRead::kDamaged;
            found.name = value;
        } else if (name == "demo") {
            if (value != "yes" && value != "no") return PlayerFileRead::kDamaged;
            found.demo = value == "yes";
        } else {
            unknown.push_back(line);
        }
    }
    // Waits for the last line, since two lines that swap two keys clash for a moment after the
    // first.
    SettleBindings(found.keys, bound);
    settings = found;
    // Replaces what the caller's list held, and only on success.
    if (others != nullptr) others->swap(unknown);
    return PlayerFileRead::kOk;
}

std::string FormatSettings(const sSettings& settings, const std::vector<std::string>& others) {
    // The version, volume and muted lines are written each time; the lines after them only when
    // they differ from the default.
    std::string text = "glowchain settings " + std::to_string(kSettingsVersion) + "\nvolume " +
                       std::to_string(settings.volume) + "\nmuted " + (settings.muted ? "yes" : "no") + "\n";
    if (!settings.board.empty()) text += "board " + settings.board + "\n";
    if (!settings.name.empty()) text += "name " + settings.name + "\n";
    if (!settings.demo) text += "demo no\n";
    if (settings.demoWait > 0) text += "demo-wait " + std::to_string(settings.demoWait) + "\n";
    if (settings.music != kVolumeSteps) text += "music " + std::to_string(settings.music) + "\n";
    if (settings.effects != kVolumeSteps) text += "effects " + std::to_string(settings.effects) + "\n";
    if (settings.motionReduced) text += "motion reduced\n";
    if (settings.flashesReduced) text += "flashes reduced\n";
    if (settings.shapeKeep) text += "shape keep\n";
    const KeyBindings& defaults = DefaultKeyBindings();
    for (int a = 0; a < kActionCount; ++a) {
        if (settings.keys[a] != defaults[a])
            text += std::string("bind ") + ActionWord(eAction(a)) + " " + KeyName(settings.keys[a]) + "\n";
    }
    // An action without a button (-1) gets no line. On reading it starts with its default and
    // loses it again when another action's line names that button.
    for (int a = 0; a < kPadActionCount; ++a) {
        const int button = settings.pad[a];
        if (button != DefaultPadBindings()[a] && button >= 0)
            text += std::string("pad ") + PadActionWord(ePadAction(a)) + " " + PadButtonName(button) + "\n";
    }
    for (const std::string& line : others) text += line + "\n";
    return text;
}

float MasterVolume(const sSettings& settings) {
    // The level itself is kept while muted, so it is there again when the sound comes back.
    if (settings.muted) return 0.0f;
    // The cast comes before the division: level 7 gives 0.7, where whole numbers would give 0.
    return static_cast<float>(settings.volume) / kVolumeSteps;
}

float MusicVolume(const sSettings& settings) { return static_cast<float>(settings.music) / kVolumeSteps; }
float EffectsVolume(const sSettings& settings) { return static_cast<float>(settings.effects) / kVolumeSteps; }

sSettings LoadSettingsFile(const std::string& folder, bool& usable, std::ostream& log) {
    sSettings settings;
    const std::string path = SettingsPath(folder);
    // A damaged file is moved aside: no other game may be writing it then.
    cFileLock lock(path);
    // ParseSettings touches settings only on kOk, so for a damaged or newer file the defaults are
    // returned.
    usable = LoadPlayerFile(
                 path, kSettingsFileLimit, "settings",
                 [&](const std::string& bytes) { return ParseSettings(bytes, settings); }, log)
                 .usable;
    return settings;
}

bool SaveSettingsFile(const std::string& folder, const sSettings& settings, std::ostream& log) {
    const std::string path = SettingsPath(folder);
    auto fail = [&] {
        log << "settings: cannot write " << path << "; the setting is not saved" << std::endl;
        return false;
    };
    // The folder comes first, since the lock is taken for a path inside it.
    if (!MakeFolders(folder)) return fail();
    cFileLock lock(path);
    if (!lock.Locked()) return fail();
    // Done only with the lock held: a temporary file found now is not one that another save under
    // this lock is still writing.
    RemoveStaleTemporaries(path);
    // Read only for its unknown lines. The values in onDisk are dropped: a volume another game
    // wrote meanwhile is replaced by the caller's.
    sSettings onDisk;
    std::vector<std::string> others;
    const bool usable = LoadPlayerFile(
                            path, kSettingsFileLimit, "settings",
                            [&](const std::string& bytes) { return ParseSettings(bytes, onDisk, &others); }, log)
                            .usable;
    // LoadPlayerFile has said why (a newer version, a folder in its place).
    if (!usable) return false;
    if (!WriteFileSafely(path, FormatSettings(settings, others))) return fail();
    return true;
}
