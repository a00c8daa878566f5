#include "saves/settings.h"

#include <ostream>
#include <vector>

namespace {

constexpr std::size_t kSettingsFileLimit = 4096;

std::string SettingsPath(const std::string& folder) { return folder + "/" + kSettingsFileName; }

}  // namespace

PlayerFileRead ParseSettings(const std::string& bytes, sSettings& settings) {
    std::vector<std::string> lines;
    PlayerFileRead read = SplitPlayerFile(bytes, "settings", kSettingsVersion, lines);
    if (read != PlayerFileRead::kOk) return read;
    sSettings found = settings;
    for (const std::string& line : lines) {
        std::string::size_type space = line.find(' ');
        if (space == std::string::npos) return PlayerFileRead::kDamaged;
        const std::string name = line.substr(0, space), value = line.substr(space + 1);
        if (name == "volume") {
            if (value.size() != 1 && value != "10") return PlayerFileRead::kDamaged;
            if (value.size() == 1 && (value[0] < '0' || value[0] > '9')) return PlayerFileRead::kDamaged;
            found.volume = value == "10" ? 10 : value[0] - '0';
        } else if (name == "muted") {
            if (value != "yes" && value != "no") return PlayerFileRead::kDamaged;
            found.muted = value == "yes";
        }
    }
    settings = found;
    return PlayerFileRead::kOk;
}

std::string FormatSettings(const sSettings& settings) {
    return "glowchain settings " + std::to_string(kSettingsVersion) + "\nvolume " +
           std::to_string(settings.volume) + "\nmuted " + (settings.muted ? "yes" : "no") + "\n";
}

float MasterVolume(const sSettings& settings) {
    if (settings.muted) return 0.0f;
    return static_cast<float>(settings.volume) / kVolumeSteps;
}

sSettings LoadSettingsFile(const std::string& folder, bool& usable, std::ostream& log) {
    sSettings settings;
    const std::string path = SettingsPath(folder);
    usable = LoadPlayerFile(
                 path, kSettingsFileLimit, "settings",
                 [&](const std::string& bytes) { return ParseSettings(bytes, settings); }, log)
                 .usable;
    return settings;
}

bool SaveSettingsFile(const std::string& folder, const sSettings& settings, std::ostream& log) {
    const std::string path = SettingsPath(folder);
    if (!MakeFolders(folder) || !WriteFileSafely(path, FormatSettings(settings))) {
        log << "settings: cannot write " << path << "; the setting is not saved" << std::endl;
        return false;
    }
    return true;
}
