// The check confined: it creates no process (a seccomp filter: fork, vfork
// and every clone but a thread's refused) and writes nowhere but its own
// temporary folder (Landlock, where the kernel has it). Both hold for root.
#pragma once

#include <string>

struct sConfinement {
    int rulesetFd = -1;  // Landlock's, for one check's folder; -1 without Landlock
};

// Once per check, in the board: the rules for a check writing in folder only.
sConfinement PrepareConfinement(const std::string& folder);
void ReleaseConfinement(sConfinement& confinement);
// In the child, between fork and exec (async-signal-safe): false when a
// confinement that was prepared could not be applied.
bool ApplyConfinement(const sConfinement& confinement);
// Whether this kernel confines writes (Landlock), for the board's log and tests.
bool WritesConfined();

// The name of a check's temporary folder: it carries the board's pid, so a
// board finds the folders of one that was killed.
std::string CheckFolderTemplate(const std::string& tempRoot);
// At start: removes the check folders of boards no longer running; how many.
int RemoveStaleCheckFolders(const std::string& tempRoot);
