// A run is its play, not its bytes: the world's digest after its opening, as
// the check reports it, is kept as the run's fingerprint. A listed run whose
// opening another key's listed run shares is that player's run; the same
// key's is the earlier run again.
#pragma once

#include <string>
#include <vector>

// The schema's step that adds fingerprints: the same SQL for both stores.
// A unique index: two checks finishing the same play at once cannot both list it.
std::vector<std::string> SchemaFingerprints();

