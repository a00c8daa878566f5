// What the package tests share: the machine's Debian architecture, a built
// package's control fields, and the build's list of installed files kept
// through CPack's staging install.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/files.h"
#include "tests/support/game_process.h"

// Without the line ends and spaces a command's answer ends in.
inline std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

inline std::string Architecture() { return Trimmed(Shell("dpkg --print-architecture")); }

// A control field of the package file deb.
inline std::string DebField(const std::string& deb, const std::string& name) {
    return Trimmed(Shell("dpkg-deb -f " + deb + " " + name));
}

// Installing, also into CPack's staging tree, rewrites the build folder's list of
// installed files, which README names for uninstalling: a test's install must not
// replace the list of a player's own.
class KeepInstallManifest {
public:
    explicit KeepInstallManifest(const std::string& buildDir)
        : path_(buildDir + "/install_manifest.txt"), had_(std::filesystem::exists(path_)),
          text_(had_ ? ReadWholeFile(path_) : "") {}
    ~KeepInstallManifest() {
        if (had_) {
            WriteFile(path_, text_);
        } else {
            std::error_code ec;
            std::filesystem::remove(path_, ec);
        }
    }
    KeepInstallManifest(const KeepInstallManifest&) = delete;
    KeepInstallManifest& operator=(const KeepInstallManifest&) = delete;

private:
    const std::string path_;
    const bool had_;
    const std::string text_;
};
