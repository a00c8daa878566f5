/*
 * Prepares limits in the parent process and applies them in the child. PrepareConfinement fills
 * the shared gFilter once and makes a Landlock ruleset for each folder; after the fork,
 * ApplyConfinement only makes system calls on that ready data. ReleaseConfinement closes the
 * ruleset's descriptor. The two folder functions agree on a name that carries the owner's pid, so
 * that leftovers can be told from folders in use.
 */
#include "board/confine.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The filter as BPF, made once by libseccomp in the board: the child only loads it.
std::vector<unsigned char> gFilter;
std::once_flag gFilterOnce;

// On failure gFilter stays empty, which ApplyConfinement reports as false.
void MakeFilter() {
    scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ALLOW);
    if (ctx == nullptr) return;
    // Calls are allowed unless a rule names them. The clone rule masks the flags with CLONE_THREAD
    // and matches when the result is 0, so a clone that makes a thread still passes.
    bool ok = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(fork), 0) == 0 &&
              seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(vfork), 0) == 0 &&
              // clone3's flags lie in memory a filter cannot read: ENOSYS sends
              // the C library back to clone, whose flags it can.
              seccomp_rule_add(ctx, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0 &&
              seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1,
                               SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0)) == 0;
    // libseccomp exports to a descriptor only, so a file in memory takes the program. The export
    // leaves the offset at the end, hence the seek before reading.
    const int fd = ok ? memfd_create("glowchain-filter", MFD_CLOEXEC) : -1;
    if (fd >= 0 && seccomp_export_bpf(ctx, fd) == 0 && lseek(fd, 0, SEEK_SET) == 0) {
        unsigned char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) gFilter.insert(gFilter.end(), buffer, buffer + n);
        // A size that is not a whole number of instructions means a cut program: none of it is
        // kept.
        if (gFilter.size() % sizeof(sock_filter) != 0) gFilter.clear();
    }
    if (fd >= 0) close(fd);
    seccomp_release(ctx);
}

int LandlockAbi() {
    // With this flag, a null attribute and size 0, the call returns the ABI version instead of
    // creating a ruleset. An error counts as version 0.
    const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return abi < 0 ? 0 : static_cast<int>(abi);
}

// Every way to change the file system that this kernel's Landlock knows.
__u64 WriteAccess(int abi) {
    __u64 access = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                   LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                   LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
                   LANDLOCK_ACCESS_FS_MAKE_SYM;
#ifdef LANDLOCK_ACCESS_FS_REFER
    // The #ifdef covers older headers, the version test older kernels: a right the kernel does not
    // know would make creating the ruleset fail.
    if (abi >= 2) access |= LANDLOCK_ACCESS_FS_REFER;
#endif
#ifdef LANDLOCK_ACCESS_FS_TRUNCATE
    if (abi >= 3) access |= LANDLOCK_ACCESS_FS_TRUNCATE;
#endif
    return access;
}

}  // namespace

bool WritesConfined() { return LandlockAbi() >= 1; }

sConfinement PrepareConfinement(const std::string& folder) {
    // Must come before the fork: the child inherits the finished bytes and need not allocate.
    std::call_once(gFilterOnce, MakeFilter);
    sConfinement c;
    const int abi = LandlockAbi();
    if (abi < 1) return c;
    landlock_ruleset_attr attr = {};
    // A handled right is denied everywhere except where a rule grants it; the one rule below
    // grants them all beneath folder.
    attr.handled_access_fs = WriteAccess(abi);
    const int ruleset = static_cast<int>(syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
    if (ruleset < 0) return c;
    const int dir = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    landlock_path_beneath_attr beneath = {};
    beneath.allowed_access = attr.handled_access_fs;
    beneath.parent_fd = dir;
    const bool added =
        dir >= 0 && syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0) == 0;
    // The ruleset keeps its own reference to the folder, so this descriptor is no longer needed.
    if (dir >= 0) close(dir);
    if (!added) {
        close(ruleset);
        return c;
    }
    // The caller owns the descriptor from here until ReleaseConfinement.
    c.rulesetFd = ruleset;
    return c;
}

void ReleaseConfinement(sConfinement& c) {
    if (c.rulesetFd >= 0) close(c.rulesetFd);
    c.rulesetFd = -1;
}

bool ApplyConfinement(const sConfinement& c) {
    // Needed first: without privileges the kernel accepts neither Landlock nor a seccomp filter
    // unless this is set.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    if (c.rulesetFd >= 0 && syscall(SYS_landlock_restrict_self, c.rulesetFd, 0) != 0) return false;
    if (gFilter.empty()) return false;
    // The length counts instructions, not bytes: 80 bytes of 8-byte instructions give 10.
    sock_fprog program = {static_cast<unsigned short>(gFilter.size() / sizeof(sock_filter)),
                          reinterpret_cast<sock_filter*>(const_cast<unsigned char*>(gFilter.data()))};
    return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
}

std::string CheckFolderTemplate(const std::string& tempRoot) {
    // The trailing X's are the form mkdtemp fills in. RemoveStaleCheckFolders parses this name, so
    // prefix, pid and dash must change in both places.
    return tempRoot + "/glowchain-check-" + std::to_string(getpid()) + "-XXXXXX";
}

// Signal 0 only probes a pid. Any result but ESRCH, such as EPERM for another user's process,
// means that it exists and the folder stays.
int RemoveStaleCheckFolders(const std::string& tempRoot) {
    int removed = 0;
    std::error_code ec;
    const std::string prefix = "glowchain-check-";
    for (fs::directory_iterator it(tempRoot, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // is_directory follows links, so a link to a directory has to be excluded separately.
        if (name.rfind(prefix, 0) != 0 || !it->is_directory(ec) || it->is_symlink(ec)) continue;
        char* after = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &after, 10);
        if (pid <= 0 || after == nullptr || *after != '-') continue;
        // A board of this machine still running keeps its folders.
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        // A separate error code: a failed removal must not end the loop, which stops on ec.
        std::error_code gone;
        fs::remove_all(it->path(), gone);
        if (!gone) ++removed;
    }
    return removed;
}
