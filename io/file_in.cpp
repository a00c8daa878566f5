#include "io/file_in.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// Opens without blocking (a FIFO would wait for a writer), checks the kind and
// size, then makes the descriptor blocking again for ordinary reads.
int OpenRegular(const char* path, std::size_t limit, FileInResult& why, std::size_t& size) {
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = errno == ENOENT || errno == ENOTDIR ? FileInResult::kMissing : FileInResult::kReadError;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        why = FileInResult::kReadError;
    } else if (!S_ISREG(st.st_mode)) {
        why = FileInResult::kNotRegular;
    } else if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > limit) {
        why = FileInResult::kTooLarge;
    } else {
        int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) {
            size = static_cast<std::size_t>(st.st_size);
            why = FileInResult::kOk;
            return fd;
        }
        why = FileInResult::kReadError;
    }
    ::close(fd);
    return -1;
}

FileInResult ReadOpen(int fd, std::size_t size, std::size_t limit, std::string& bytes);

}  // namespace

FileInResult ReadFileIn(const std::string& path, std::size_t limit, std::string& bytes) {
    bytes.clear();
    FileInResult why = FileInResult::kReadError;
    std::size_t size = 0;
    int fd = OpenRegular(path.c_str(), limit, why, size);
    if (fd < 0) return why;
    try {
        return ReadOpen(fd, size, limit, bytes);
    } catch (...) {  // out of memory for a file within its limit
        ::close(fd);
        bytes.clear();
        return FileInResult::kTooLarge;
    }
}

namespace {

// Reads an opened file and closes it.
FileInResult ReadOpen(int fd, std::size_t size, std::size_t limit, std::string& bytes) {
    bytes.resize(size);
    // The file may shrink or grow between fstat and the reads: take what is
    // there, never more than the limit.
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got >= limit) {
                char probe;
                ssize_t n;
                do n = ::read(fd, &probe, 1); while (n < 0 && errno == EINTR);
                if (n == 0) break;
                ::close(fd);
                bytes.clear();
                return n < 0 ? FileInResult::kReadError : FileInResult::kTooLarge;
            }
            bytes.resize(std::min(limit, got + 4096));
        }
        ssize_t n = ::read(fd, &bytes[got], bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            bytes.clear();
            return FileInResult::kReadError;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    ::close(fd);
    return FileInResult::kOk;
}

}  // namespace

std::FILE* OpenFileIn(const char* path, std::size_t limit, FileInResult* why) {
    FileInResult result = FileInResult::kReadError;
    std::size_t size = 0;
    int fd = OpenRegular(path, limit, result, size);
    std::FILE* file = nullptr;
    if (fd >= 0) {
        file = ::fdopen(fd, "rb");
        if (!file) {
            ::close(fd);
            result = FileInResult::kReadError;
        }
    }
    if (why) *why = result;
    return file;
}
