/*
 * Turns the key's hex digits into a code in groups of four and back again, and stores a typed key
 * in the file format and under the lock that LoadOrMakeBoardKey uses, so the next load finds it.
 */
#include "saves/identity_code.h"

#include <sys/stat.h>

#include <ostream>

#include "saves/outbox.h"
#include "saves/player_files.h"

std::string GroupedIdentityCode(const std::string& key) {
    std::string code;
    // Ten digits "0123456789" become "0123 4567 89": no space leads or ends the code.
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (i > 0 && i % 4 == 0) code += ' ';
        code += key[i];
    }
    return code;
}

bool ReadIdentityCode(const std::string& typed, std::string& key) {
    std::string digits;
    for (char c : typed) {
        if (c == ' ' || c == '-') continue;
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        digits += c;
        // Checked at every character, so an endless input stops at digit 129.
        if (digits.size() > kBoardKeyMax) return false;
    }
    if (!ValidBoardKey(digits)) return false;
    key = digits;
    return true;
}

bool KeepBoardKey(const std::string& data, const std::string& key, std::ostream& log) {
    const std::string path = data + "/" + kKeyFileName;
    if (!ValidBoardKey(key) || !MakeFolders(data)) {
        log << "board: cannot keep the identity code" << std::endl;
        return false;
    }
    cFileLock lock(path);
    if (!lock.Locked() ||
        !WriteFileSafely(path, "glowchain key " + std::to_string(kKeyFileVersion) + "\n" + key + "\n")) {
        log << "board: cannot keep the identity code" << std::endl;
        return false;
    }
    ::chmod(path.c_str(), 0600);
    return true;
}
