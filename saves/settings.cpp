/*
 * Turns the settings text into sSettings and back, and keeps that text on disk. ParseSettings and
 * FormatSettings work on strings alone; LoadSettingsFile and SaveSettingsFile add the path, the
 * lock and the size limit around them. A save reads the file again first: the lines ParseSettings
 * does not know go through others into FormatSettings, so they outlive the rewrite.
 */
#include "saves/settings.h"

#include "saves/outbox.h"

#include <ostream>
#include <vector>

namespace {

constexpr std::size_t kSettingsFileLimit = 4096;

std::string SettingsPath(const std::string& folder) { return folder + "/" + kSettingsFileName; }

}  // namespace

// Fills a copy that starts from the caller's values: a name missing from the file keeps its value,
// a repeated one takes the last, and a damaged line returns before settings or others have
// changed.
PlayerFileRead ParseSettings(const std::string& bytes, sSettings& settings, std::vector<std::string>* others) {
    std::vector<std::string> lines;
    PlayerFileRead read = SplitPlayerFile(bytes, "settings", kSettingsVersion, lines);
    if (read != PlayerFileRead::kOk) return read;
    sSettings found = settings;
    std::vector<std::string> unknown;
    for (const std::string& line : lines) {
        std::string::size_type space = line.find(' ');
        // Holds for unknown names too: one line without a space makes the whole file damaged.
        if (space == std::string::npos) return PlayerFileRead::kDamaged;
        const std::string name = line.substr(0, space), value = line.substr(space + 1);
        if (name == "volume") {
            // Lets through "0" to "9" and "10" only: "07" and an empty value fail here on their
            // length, "x" on the digit test below.
            if (value.size() != 1 && value != "10") return PlayerFileRead::kDamaged;
            if (value.size() == 1 && (value[0] < '0' || value[0] > '9')) return PlayerFileRead::kDamaged;
            found.volume = value == "10" ? 10 : value[0] - '0';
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
    settings = found;
    if (others != nullptr) others->swap(unknown);
    return PlayerFileRead::kOk;
}

// An empty board or name and a demo left on are not written; ParseSettings then keeps the defaults
// for them.
std::string FormatSettings(const sSettings& settings, const std::vector<std::string>& others) {
    std::string text = "glowchain settings " + std::to_string(kSettingsVersion) + "\nvolume " +
                       std::to_string(settings.volume) + "\nmuted " + (settings.muted ? "yes" : "no") + "\n";
    if (!settings.board.empty()) text += "board " + settings.board + "\n";
    if (!settings.name.empty()) text += "name " + settings.name + "\n";
    if (!settings.demo) text += "demo no\n";
    for (const std::string& line : others) text += line + "\n";
    return text;
}

// Volume 7 gives 0.7. Muting gives 0 without touching the level, which counts again once muted is
// off.
float MasterVolume(const sSettings& settings) {
    if (settings.muted) return 0.0f;
    return static_cast<float>(settings.volume) / kVolumeSteps;
}

sSettings LoadSettingsFile(const std::string& folder, bool& usable, std::ostream& log) {
    sSettings settings;
    const std::string path = SettingsPath(folder);
    // A damaged file is moved aside: no other game may be writing it then.
    cFileLock lock(path);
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
    if (!MakeFolders(folder)) return fail();
    cFileLock lock(path);
    if (!lock.Locked()) return fail();
    RemoveStaleTemporaries(path);
    // Its values are dropped after the read: the caller's settings win for every known name, and
    // only others is carried over from the disk.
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
