// The check confined. A seccomp filter: it creates no process (fork, vfork
// and every clone but a thread's refused), opens no socket of any kind, uses
// no io_uring (which would do both past the filter), traces and signals no
// other process. Landlock, with every right the running kernel knows (the
// constants the build's headers lack are defined here): it writes, truncates
// and makes files only in its own folder, reads only its own folder, the game
// folder (and what links in it point at), the system's library folders and
// its own binary, and (where the kernel scopes them) sends signals and reaches
// abstract sockets only within itself. All of it holds for root.
#pragma once

#include <string>
#include <vector>

struct sConfinement {
    int rulesetFd = -1;  // Landlock's, for one check's folder; -1 without Landlock
};

// What a check may read besides its own folder: the game folder and the
// targets of the links in it, the library folders, the checker binary (its
// real file), and the extra paths the operator names (a wrapper's files).
std::vector<std::string> CheckReadablePaths(const std::string& gameDir, const std::string& binary,
                                            const std::vector<std::string>& extra);

// Once per check, in the board: the rules for a check writing in folder only
// and reading the readable paths.
sConfinement PrepareConfinement(const std::string& folder, const std::vector<std::string>& readable);
void ReleaseConfinement(sConfinement& confinement);
// In the child, between fork and exec (async-signal-safe): false when a
// confinement that was prepared could not be applied.
bool ApplyConfinement(const sConfinement& confinement);
// The Landlock ABI of the running kernel (0: none), for the board's log and tests.
int LandlockAbi();
// Whether this kernel confines writes (Landlock), for the board's log and tests.
bool WritesConfined();

// The name of a check's temporary folder: it carries the board's pid, so a
// board finds the folders of one that was killed.
std::string CheckFolderTemplate(const std::string& tempRoot);
// At start: removes the check folders of boards no longer running; how many.
int RemoveStaleCheckFolders(const std::string& tempRoot);
