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
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>

namespace fs = std::filesystem;

// Landlock's rights of ABI 2 and later: the build's headers may be older than
// the kernel the board runs on (Debian 12's are 6.1's, ABI 2), and a right
// left out is a right the check keeps.
#ifndef LANDLOCK_ACCESS_FS_REFER
#define LANDLOCK_ACCESS_FS_REFER (1ULL << 13)
#endif
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif
#ifndef LANDLOCK_ACCESS_FS_IOCTL_DEV
#define LANDLOCK_ACCESS_FS_IOCTL_DEV (1ULL << 15)
#endif
#ifndef LANDLOCK_ACCESS_NET_BIND_TCP
#define LANDLOCK_ACCESS_NET_BIND_TCP (1ULL << 0)
#endif
#ifndef LANDLOCK_ACCESS_NET_CONNECT_TCP
#define LANDLOCK_ACCESS_NET_CONNECT_TCP (1ULL << 1)
#endif
#ifndef LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET
#define LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET (1ULL << 0)
#endif
#ifndef LANDLOCK_SCOPE_SIGNAL
#define LANDLOCK_SCOPE_SIGNAL (1ULL << 1)
#endif

namespace {

// The ruleset's attributes as kernels of ABI 6 and later read them; an older
// kernel takes the same size as long as what it does not know is zero.
struct sRulesetAttr {
    __u64 handledFs = 0;
    __u64 handledNet = 0;
    __u64 scoped = 0;
};

// The rights a rule on a file (not a folder) may hold.
constexpr __u64 kFileRights = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE |
                              LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_TRUNCATE |
                              LANDLOCK_ACCESS_FS_IOCTL_DEV;
constexpr __u64 kReadRights =
    LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;

// Every file-system right this kernel's Landlock knows.
__u64 FsRights(int abi) {
    __u64 rights = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1;  // ABI 1: execute to make a link
    if (abi >= 2) rights |= LANDLOCK_ACCESS_FS_REFER;
    if (abi >= 3) rights |= LANDLOCK_ACCESS_FS_TRUNCATE;
    if (abi >= 5) rights |= LANDLOCK_ACCESS_FS_IOCTL_DEV;
    return rights;
}

// The filter as BPF, made once by libseccomp in the board: the child only loads it.
std::vector<unsigned char> gFilter;
std::once_flag gFilterOnce;

void MakeFilter() {
    scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ALLOW);
    if (ctx == nullptr) return;
    const auto refuse = [&](int call, int error) { return seccomp_rule_add(ctx, SCMP_ACT_ERRNO(error), call, 0) == 0; };
    bool ok = refuse(SCMP_SYS(fork), EPERM) && refuse(SCMP_SYS(vfork), EPERM) &&
              // clone3's flags lie in memory a filter cannot read: ENOSYS sends
              // the C library back to clone, whose flags it can.
              refuse(SCMP_SYS(clone3), ENOSYS) &&
              seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1,
                               SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0)) == 0;
    // No network and no other process: sockets of every family, io_uring
    // (which opens, connects and reads past this filter), tracing, and every
    // signal but one to its own process group, which it may not leave (it is
    // the group's only process: it cannot create another).
    for (int call : {SCMP_SYS(socket), SCMP_SYS(socketpair), SCMP_SYS(ptrace), SCMP_SYS(process_vm_readv),
                     SCMP_SYS(process_vm_writev), SCMP_SYS(tkill), SCMP_SYS(tgkill), SCMP_SYS(rt_sigqueueinfo),
                     SCMP_SYS(rt_tgsigqueueinfo), SCMP_SYS(pidfd_open), SCMP_SYS(pidfd_send_signal),
                     SCMP_SYS(pidfd_getfd), SCMP_SYS(setpgid), SCMP_SYS(setsid), SCMP_SYS(kcmp),
                     // What root could do past Landlock's paths or to the machine.
                     SCMP_SYS(open_by_handle_at), SCMP_SYS(name_to_handle_at), SCMP_SYS(mount),
                     SCMP_SYS(umount2), SCMP_SYS(pivot_root), SCMP_SYS(chroot), SCMP_SYS(unshare), SCMP_SYS(setns),
                     SCMP_SYS(bpf), SCMP_SYS(perf_event_open), SCMP_SYS(userfaultfd), SCMP_SYS(keyctl),
                     SCMP_SYS(add_key), SCMP_SYS(request_key), SCMP_SYS(init_module), SCMP_SYS(finit_module),
                     SCMP_SYS(delete_module), SCMP_SYS(kexec_load), SCMP_SYS(reboot), SCMP_SYS(swapon),
                     SCMP_SYS(swapoff), SCMP_SYS(settimeofday), SCMP_SYS(clock_settime), SCMP_SYS(sethostname),
                     SCMP_SYS(setdomainname), SCMP_SYS(iopl), SCMP_SYS(ioperm), SCMP_SYS(quotactl)})
        ok = ok && refuse(call, EPERM);
    for (int call : {SCMP_SYS(io_uring_setup), SCMP_SYS(io_uring_enter), SCMP_SYS(io_uring_register)})
        ok = ok && refuse(call, ENOSYS);
    ok = ok && seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(kill), 1, SCMP_A0(SCMP_CMP_NE, 0)) == 0;
    // Without Landlock's truncate right (before ABI 3) a file the check may
    // read could be emptied: truncate(2), and an open for reading with O_TRUNC
    // (Linux truncates on it). A file it writes is in its own folder, and
    // ftruncate needs one open for writing.
    if (LandlockAbi() < 3) {
        ok = ok && refuse(SCMP_SYS(truncate), EPERM) && refuse(SCMP_SYS(openat2), ENOSYS) &&
             seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(open), 1,
                              SCMP_A1(SCMP_CMP_MASKED_EQ, O_ACCMODE | O_TRUNC, O_TRUNC)) == 0 &&
             seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(openat), 1,
                              SCMP_A2(SCMP_CMP_MASKED_EQ, O_ACCMODE | O_TRUNC, O_TRUNC)) == 0;
    }
    const int fd = ok ? memfd_create("glowchain-filter", MFD_CLOEXEC) : -1;
    if (fd >= 0 && seccomp_export_bpf(ctx, fd) == 0 && lseek(fd, 0, SEEK_SET) == 0) {
        unsigned char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) gFilter.insert(gFilter.end(), buffer, buffer + n);
        if (gFilter.size() % sizeof(sock_filter) != 0) gFilter.clear();
    }
    if (fd >= 0) close(fd);
    seccomp_release(ctx);
}

// A rule for path and beneath it (a folder) or for it alone (a file), with
// those of rights that fit; false when it is not there or cannot be added.
bool AddRule(int ruleset, const char* path, __u64 rights) {
    const int fd = open(path, O_PATH | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st = {};
    bool added = false;
    if (fstat(fd, &st) == 0) {
        landlock_path_beneath_attr beneath = {};
        beneath.allowed_access = S_ISDIR(st.st_mode) ? rights : rights & kFileRights;
        beneath.parent_fd = fd;
        added = syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0) == 0;
    }
    close(fd);
    return added;
}

}  // namespace

int LandlockAbi() {
    // With this flag, a null attribute and size 0, the call returns the ABI version instead of
    // creating a ruleset. An error counts as version 0.
    const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return abi < 0 ? 0 : static_cast<int>(abi);
}

bool WritesConfined() { return LandlockAbi() >= 1; }

std::vector<std::string> CheckReadablePaths(const std::string& gameDir, const std::string& binary,
                                            const std::vector<std::string>& extra) {
    std::vector<std::string> paths = {gameDir};
    // A game folder may link to files kept elsewhere (fonts, shared data):
    // those are the game folder's too. Bounded: a folder of the game's size.
    std::set<std::string> targets;
    std::error_code ec;
    int seen = 0;
    for (fs::recursive_directory_iterator it(gameDir, ec), end; !ec && it != end && ++seen < 100000; it.increment(ec)) {
        if (!it->is_symlink(ec)) continue;
        const fs::path target = fs::canonical(it->path(), ec);
        if (!ec) targets.insert(target.string());
        ec.clear();
    }
    paths.insert(paths.end(), targets.begin(), targets.end());
    // What the dynamic loader reads and maps.
    for (const char* system : {"/lib", "/lib64", "/usr/lib", "/usr/lib64", "/usr/local/lib", "/etc/ld.so.cache"})
        paths.push_back(system);
    const fs::path real = fs::canonical(binary, ec);
    paths.push_back(ec ? binary : real.string());
    paths.insert(paths.end(), extra.begin(), extra.end());
    return paths;
}

sConfinement PrepareConfinement(const std::string& folder, const std::vector<std::string>& readable) {
    std::call_once(gFilterOnce, MakeFilter);
    sConfinement c;
    const int abi = LandlockAbi();
    if (abi < 1) return c;
    sRulesetAttr attr;
    attr.handledFs = FsRights(abi);
    // No rule allows any: no TCP bind or connect (seccomp refuses the socket
    // already), no abstract socket or signal outside the check itself.
    if (abi >= 4) attr.handledNet = LANDLOCK_ACCESS_NET_BIND_TCP | LANDLOCK_ACCESS_NET_CONNECT_TCP;
    if (abi >= 6) attr.scoped = LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET | LANDLOCK_SCOPE_SIGNAL;
    const int ruleset = static_cast<int>(syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
    if (ruleset < 0) return c;
    if (!AddRule(ruleset, folder.c_str(), attr.handledFs)) {
        close(ruleset);
        return c;
    }
    // A path that is not there is simply not readable.
    for (const std::string& path : readable) AddRule(ruleset, path.c_str(), kReadRights & attr.handledFs);
    c.rulesetFd = ruleset;
    return c;
}

void ReleaseConfinement(sConfinement& c) {
    if (c.rulesetFd >= 0) close(c.rulesetFd);
    c.rulesetFd = -1;
}

bool ApplyConfinement(const sConfinement& c) {
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    if (c.rulesetFd >= 0) {
        // Its own /proc entry (a sanitizer reads its maps), now that it has one.
        AddRule(c.rulesetFd, "/proc/self", kReadRights & FsRights(LandlockAbi()));
        if (syscall(SYS_landlock_restrict_self, c.rulesetFd, 0) != 0) return false;
    }
    if (gFilter.empty()) return false;
    sock_fprog program = {static_cast<unsigned short>(gFilter.size() / sizeof(sock_filter)),
                          reinterpret_cast<sock_filter*>(const_cast<unsigned char*>(gFilter.data()))};
    return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
}

std::string CheckFolderTemplate(const std::string& tempRoot) {
    return tempRoot + "/glowchain-check-" + std::to_string(getpid()) + "-XXXXXX";
}
int RemoveStaleCheckFolders(const std::string& tempRoot) {
    int removed = 0;
    std::error_code ec;
    const std::string prefix = "glowchain-check-";
    for (fs::directory_iterator it(tempRoot, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0 || !it->is_directory(ec) || it->is_symlink(ec)) continue;
        char* after = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &after, 10);
        if (pid <= 0 || after == nullptr || *after != '-') continue;
        // A board of this machine still running keeps its folders.
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code gone;
        fs::remove_all(it->path(), gone);
        if (!gone) ++removed;
    }
    return removed;
}
