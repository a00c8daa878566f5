// The one way in for every file the game reads, over kinds of file that are
// not the regular file it expects.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iterator>

#include "io/file_in.h"
#include "tests/support/bad_files.h"
#include "tests/support/files.h"

namespace {

const std::size_t kLimit = 1000;

// Reads path both ways and checks that they agree; the result of ReadFileIn.
FileInResult ReadBothWays(const std::string& path, std::size_t limit, std::string& bytes) {
    FileInResult read = ReadFileIn(path, limit, bytes);
    FileInResult opened = FileInResult::kOk;
    std::FILE* file = OpenFileIn(path.c_str(), limit, &opened);
    EXPECT_EQ(opened, read);
    EXPECT_EQ(file != nullptr, read == FileInResult::kOk);
    if (file != nullptr) {
        std::string streamed;
        char buffer[256];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) streamed.append(buffer, n);
        EXPECT_EQ(streamed, bytes);
        std::fclose(file);
    }
    return read;
}

// What a process without root's rights gets for path, or -1 if it cannot be run as one.
int ResultAsNobody(const std::string& path) {
    pid_t pid = fork();
    if (pid == 0) {
        std::string bytes;
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
        _exit(static_cast<int>(ReadFileIn(path, kLimit, bytes)));
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 100) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

TEST(FileIn, RegularFilesWithinTheLimitAreReadWhole) {
    const std::string dir = TempDir();
    const struct { const char* name; std::size_t size; FileInResult result; } cases[] = {
        {"empty", 0, FileInResult::kOk},
        {"small", 10, FileInResult::kOk},
        {"at the limit", kLimit, FileInResult::kOk},
        {"one byte over", kLimit + 1, FileInResult::kTooLarge},
        {"far over", 100 * kLimit, FileInResult::kTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string content(c.size, '\0');
        for (std::size_t i = 0; i < c.size; ++i) content[i] = static_cast<char>('a' + i % 26);
        const std::string path = dir + "/" + c.name;
        WriteFile(path, content);
        std::string bytes = "left over";
        EXPECT_EQ(ReadBothWays(path, kLimit, bytes), c.result);
        EXPECT_EQ(bytes, c.result == FileInResult::kOk ? content : "");
    }
    // A link to a regular file is that file.
    ASSERT_EQ(symlink((dir + "/small").c_str(), (dir + "/link").c_str()), 0);
    std::string bytes;
    EXPECT_EQ(ReadBothWays(dir + "/link", kLimit, bytes), FileInResult::kOk);
    EXPECT_EQ(bytes, "abcdefghij");
}

// Each fails at once, like a missing file: nothing blocks in open, nothing is
// read from a device, nothing is allocated for the size a sparse file claims.
TEST(FileIn, EveryOtherKindOfFileFailsAtOnce) {
    const std::string dir = TempDir();
    const struct { const char* kind; FileInResult result; } expected[] = {
        {"folder", FileInResult::kNotRegular},
        {"FIFO", FileInResult::kNotRegular},
        {"link to /dev/zero", FileInResult::kNotRegular},
        {"sparse 4 GB file", FileInResult::kTooLarge},
        {"file without read permission", FileInResult::kReadError},
        {"dangling link", FileInResult::kMissing},
    };
    ASSERT_EQ(BadFileKinds().size(), std::size(expected));
    for (std::size_t i = 0; i < BadFileKinds().size(); ++i) {
        const BadFileKind& kind = BadFileKinds()[i];
        ASSERT_STREQ(kind.name, expected[i].kind);
        SCOPED_TRACE(kind.name);
        const std::string path = dir + "/" + std::to_string(i);
        WriteFile(path, "size:1:");
        kind.make(path);
        if (kind.unreadableOnlyToOthers && RunningAsRoot()) {
            // Root reads it anyway; a process of its own without root's rights must not.
            ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
            ASSERT_EQ(chmod(std::filesystem::path(dir).parent_path().c_str(), 0755), 0);
            int result = ResultAsNobody(path);
            if (result < 0) {
                ADD_FAILURE() << "could not test as another user";
            } else {
                EXPECT_EQ(result, static_cast<int>(expected[i].result));
            }
            continue;
        }
        std::string bytes = "left over";
        // Even the largest image limit refuses the sparse file.
        EXPECT_EQ(ReadBothWays(path, ImageFileLimit(16384), bytes), expected[i].result);
        EXPECT_EQ(bytes, "");
    }
    std::string bytes;
    EXPECT_EQ(ReadBothWays(dir + "/missing", kLimit, bytes), FileInResult::kMissing);
    EXPECT_EQ(ReadBothWays(dir + "/missing/below", kLimit, bytes), FileInResult::kMissing);
}
