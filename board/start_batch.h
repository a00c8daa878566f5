// The day's starts given in batches: at 00:00 UTC every player starts at once,
// and one commit for all the starts waiting keeps each one's wait near that of
// one commit, where a commit each would queue them behind the store's lock.
// No caller waits for its start: the answer comes through done, so a start
// waiting for the disk holds no HTTP thread, and every start that comes
// meanwhile joins the next commit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "board/store.h"

// given is durable once done is called with an empty error; otherwise error
// says what the store threw for the batch.
using tStartDone = std::function<void(const sStartGiven& given, const std::string& error)>;

// As cStore::GiveStart, from the batcher's own store connection and thread;
// done is called there, once.
void GiveStartLater(const std::string& keyHash, bool daily, std::int64_t now, tStartDone done);
