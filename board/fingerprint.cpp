/*
 * Supplies the schema steps for run fingerprints and reads the opening digest out of a check's
 * result text.
 */
#include "board/fingerprint.h"

#include <sstream>

const char kAnotherPlayersRun[] = "this run is another player's run";

std::vector<std::string> SchemaFingerprints() {
    return {
        "ALTER TABLE runs ADD COLUMN fingerprint TEXT",
        // A run found to be the same key's earlier run points at it.
        "ALTER TABLE runs ADD COLUMN same_as TEXT",
        "CREATE UNIQUE INDEX runs_by_fingerprint ON runs (fingerprint)",
    };
}

std::string OpeningOf(const std::string& resultText) {
    std::istringstream in(resultText);
    std::string line;
    while (std::getline(in, line)) {
        // The first line with this prefix decides, even when malformed. The digest must be exactly
        // 16 lowercase hex digits after the prefix's 8 characters, so a trailing carriage return
        // also yields "".
        if (line.rfind("opening ", 0) != 0) continue;
        const std::string hex = line.substr(8);
        if (hex.size() != 16) return "";
        for (char c : hex)
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return "";
        return hex;
    }
    return "";
}
