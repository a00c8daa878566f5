// The day's starts given in batches: at 00:00 UTC every player starts at once,
// and one commit for all the starts waiting keeps each one's wait near that of
// one commit, where a commit each would queue them behind the store's lock.
#pragma once

#include <cstdint>
#include <string>

#include "board/store.h"

// As cStore::GiveStart, from the batcher's own store connection; throws what
// the store threw for the batch.
sStartGiven GiveStartBatched(const std::string& keyHash, bool daily, std::int64_t now);
