#include "board/fingerprint.h"

std::vector<std::string> SchemaFingerprints() {
    return {
        "ALTER TABLE runs ADD COLUMN fingerprint TEXT",
        // A run found to be the same key's earlier run points at it.
        "ALTER TABLE runs ADD COLUMN same_as TEXT",
        "CREATE UNIQUE INDEX runs_by_fingerprint ON runs (fingerprint)",
    };
}
