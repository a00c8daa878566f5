// The replay folder beside the score table: "replays" in the player's data
// folder, holding the last game ("last") and the game of each row of the table,
// named after the row's id. Every change to it holds its lock
// ("replays.lock" beside it), so what a game killed mid-write left there is
// swept away first.
#pragma once

#include <string>
#include <vector>

// The folder, made if missing. False with no usable home (the start-up line
// about the player's files says so) or when it cannot be made (one line, once).
bool ReplayFolder(std::string& folder);

// A name a replay may have in the folder: a row's id or "last"; never a path.
bool IsReplayName(const std::string& name);

// Where the replay of that name is, for reading: the folder is not made.
// False for an unsafe name or with no usable home.
bool ReplayFilePath(const std::string& name, std::string& path);

// Writes bytes as folder/name with the safe writing rules, under the folder's
// lock; false for an unsafe name, no bytes, or a failed write.
bool WriteReplayIn(const std::string& folder, const std::string& name, const std::string& bytes);

// Removes the replays of rows that left the score table.
void RemoveReplaysOfRows(const std::vector<std::string>& rowIds);
