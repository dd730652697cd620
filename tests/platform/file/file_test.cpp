// The file layer: atomic replacement, the early write check, the lock file and the
// text of FileError.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/file/FileContent.h"
#include "platform/file/FileError.h"
#include "platform/file/FileLock.h"
#include "tests/support/FileHelpers.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using platform::FileError;
using namespace std::string_view_literals;

// Runs `operation`, expecting it to throw FileError naming `path` with `errorNumber`.
void ExpectFileError(const std::function<void()>& operation, const fs::path& path,
                     int errorNumber) {
    // Returning normally runs into ADD_FAILURE, and an exception of another type is not caught
    // here, so GoogleTest reports it as a failure of the calling test.
    try {
        operation();
        ADD_FAILURE() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), path);
        EXPECT_EQ(error.errorNumber(), errorNumber) << error.what();
        EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos);
        EXPECT_NE(std::string(error.what()).find(std::strerror(errorNumber)), std::string::npos);
    }
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own TempDir
// and may compare the complete list of its entries.
class FileTest : public testing::Test {
protected:
    fs::path In(const char* name) const { return temp_.path() / name; }
    const fs::path& Dir() const { return temp_.path(); }

    k4test::TempDir temp_;
};

TEST(FileErrorTest, NamesActionPathAndReason) {
    const FileError error("cannot write", "/data/camera.txt", ENOSPC);
    EXPECT_EQ(std::string(error.what()),
              std::string("cannot write \"/data/camera.txt\": ") + std::strerror(ENOSPC));
    // This comparison goes through the category of the code: it holds only when ENOSPC is stored
    // in a category that maps it to the portable condition.
    EXPECT_EQ(error.code(), std::errc::no_space_on_device);
    EXPECT_EQ(error.errorNumber(), ENOSPC);
    const FileError copy = error;
    EXPECT_EQ(copy.path(), fs::path("/data/camera.txt"));
    EXPECT_STREQ(copy.what(), error.what());
}

TEST_F(FileTest, ReplaceCreatesAndReplacesWithoutLeftovers) {
    // The umask 027 takes away group write and everything for others: 0666 & ~027 = 0640. A
    // temporary file created with the private mode 0600 and renamed as it is would fail the mode
    // check below.
    const k4test::UmaskGuard mask(027);
    const fs::path file = In("report.txt");
    platform::ReplaceFileContent(file, "first\r\n");
    EXPECT_EQ(k4test::ReadBytes(file), "first\r\n");
    EXPECT_EQ(k4test::ModeOf(file), 0640u);  // 0666 less the umask

    // A fresh file would get 0640 under this umask, so reading 0604 after the next replacement
    // shows that the mode was taken over from the old file.
    chmod(file.c_str(), 0604);
    const std::string binary("\0\xff\r\nsecond"sv);
    platform::ReplaceFileContent(file, binary);
    EXPECT_EQ(k4test::ReadBytes(file), binary);
    EXPECT_EQ(k4test::ModeOf(file), 0604u);

    platform::ReplaceFileContent(file, "");
    EXPECT_EQ(k4test::ReadBytes(file), "");
    EXPECT_EQ(k4test::EntriesOf(Dir()), (std::set<std::string>{"report.txt"}));
}

TEST_F(FileTest, ReplaceFollowsLinksAndKeepsThem) {
    fs::create_directory(In("real"));
    k4test::WriteBytes(In("real/target.ini"), "old");
    fs::create_symlink("real/target.ini", In("relative"));  // relative to the link's directory
    fs::create_symlink(In("relative"), In("absolute"));     // a chain of two links
    fs::create_symlink("real/new.ini", In("dangling"));

    // The chain runs from absolute to relative to real/target.ini. A rename over the path as given
    // would put a regular file in the link's place and leave the target old, which the checks
    // below would notice.
    platform::ReplaceFileContent(In("absolute"), "new");
    platform::ReplaceFileContent(In("dangling"), "created");

    EXPECT_EQ(k4test::ReadBytes(In("real/target.ini")), "new");
    EXPECT_EQ(k4test::ReadBytes(In("real/new.ini")), "created");
    EXPECT_TRUE(fs::is_symlink(In("relative")));
    EXPECT_TRUE(fs::is_symlink(In("absolute")));
    EXPECT_TRUE(fs::is_symlink(In("dangling")));
    EXPECT_EQ(k4test::EntriesOf(In("real")), (std::set<std::string>{"new.ini", "target.ini"}));
}

TEST_F(FileTest, ReplaceFailsCleanly) {
    fs::create_directory(In("directory"));
    // By default, opening a FIFO waits for a peer at the other end, so the file layer has to tell
    // its type without blocking; a regression may show up as a hang instead of a wrong error.
    mkfifo(In("fifo").c_str(), 0600);
    k4test::WriteBytes(In("file"), "kept");
    fs::create_symlink("loop", In("loop"));
    const struct {
        fs::path path;
        int errorNumber;
    } cases[] = {
        {In("directory"), EISDIR},       {In("fifo"), EINVAL}, {In("missing/file.txt"), ENOENT},
        {In("file/below.txt"), ENOTDIR}, {In("loop"), ELOOP},
    };
    const std::set<std::string> before = k4test::EntriesOf(Dir());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ExpectFileError([&] { platform::ReplaceFileContent(c.path, "text"); }, c.path,
                        c.errorNumber);
    }
    EXPECT_EQ(k4test::EntriesOf(Dir()), before);
    EXPECT_TRUE(fs::is_directory(In("directory")));
    EXPECT_EQ(k4test::ReadBytes(In("file")), "kept");
}

TEST_F(FileTest, ReplaceKeepsReadOnlyFileAsItIs) {
    if (k4test::RunningAsRoot()) GTEST_SKIP() << "root may write any file";
    k4test::WriteBytes(In("read-only"), "kept");
    // Renaming over a file needs write permission on its directory, not on the file, so the rename
    // alone would succeed here. EACCES shows that the target's own mode is checked too.
    chmod(In("read-only").c_str(), 0444);
    ExpectFileError([&] { platform::ReplaceFileContent(In("read-only"), "text"); }, In("read-only"),
                    EACCES);
    EXPECT_EQ(k4test::ReadBytes(In("read-only")), "kept");
}

TEST_F(FileTest, ReadTellsMissingFromUnreadable) {
    fs::create_directory(In("directory"));
    mkfifo(In("fifo").c_str(), 0600);
    const std::string bytes("a\0b\r\n"sv);
    k4test::WriteBytes(In("file"), bytes);

    EXPECT_EQ(platform::ReadFileContent(In("file")), bytes);
    // A missing file is an ordinary answer and gives nullopt, while the failures below throw, so
    // that a caller cannot take an unreadable file for an absent one and write over it.
    EXPECT_EQ(platform::ReadFileContent(In("missing")), std::nullopt);
    ExpectFileError([&] { platform::ReadFileContent(In("directory")); }, In("directory"), EISDIR);
    ExpectFileError([&] { platform::ReadFileContent(In("fifo")); }, In("fifo"), EINVAL);
}

TEST_F(FileTest, EarlyCheckReportsWithoutChangingAnything) {
    fs::create_directory(In("directory"));
    mkfifo(In("fifo").c_str(), 0600);
    k4test::WriteBytes(In("existing"), "kept");
    fs::create_symlink("existing", In("link"));
    const struct stat before = [&] {
        struct stat info {};
        stat(In("existing").c_str(), &info);
        return info;
    }();
    const std::set<std::string> entries = k4test::EntriesOf(Dir());

    for (const char* name : {"new.txt", "existing", "link"}) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(platform::CheckCanReplace(In(name)));
    }
    const struct {
        fs::path path;
        int errorNumber;
    } failures[] = {
        {In("missing/new.txt"), ENOENT},
        {In("existing/new.txt"), ENOTDIR},
        {In("directory"), EISDIR},
        {In("fifo"), EINVAL},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.path);
        ExpectFileError([&] { platform::CheckCanReplace(c.path); }, c.path, c.errorNumber);
    }

    struct stat after {};
    stat(In("existing").c_str(), &after);
    // The content check alone would miss a file rewritten with the same bytes; a changed
    // modification time would give that away.
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(k4test::ReadBytes(In("existing")), "kept");
    EXPECT_EQ(k4test::EntriesOf(Dir()), entries);
}

TEST_F(FileTest, EarlyCheckSeesMissingPermissions) {
    if (k4test::RunningAsRoot()) GTEST_SKIP() << "root may write anywhere";
    fs::create_directory(In("locked"));
    k4test::WriteBytes(In("read-only"), "kept");
    chmod(In("read-only").c_str(), 0444);
    chmod(In("locked").c_str(), 0555);
    ExpectFileError([&] { platform::CheckCanReplace(In("locked/new.txt")); }, In("locked/new.txt"),
                    EACCES);
    ExpectFileError([&] { platform::CheckCanReplace(In("read-only")); }, In("read-only"), EACCES);
    chmod(In("locked").c_str(), 0755);
}

// True when another open file description can take the lock right now.
bool LockIsFree(const fs::path& lockFile) {
    const int fd = open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    // A flock belongs to the open file description, so this fresh open conflicts even with a lock
    // held by the same process, and LOCK_NB makes it fail at once instead of waiting. Closing the
    // descriptor gives up a lock the probe itself obtained.
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

TEST_F(FileTest, LockIsSharedByLinksAndWaitsForTheHolder) {
    k4test::WriteBytes(In("profile.ini"), "");
    fs::create_symlink("profile.ini", In("link.ini"));
    const fs::path lockFile = platform::FileLock::LockFilePath(In("link.ini"));
    EXPECT_EQ(lockFile, In(".profile.ini.lock"));

    std::atomic<bool> secondHolds{false};
    // Declared outside the block because it can be joined only after first is gone: joining while
    // first holds the lock would wait forever.
    std::thread second;
    {
        const platform::FileLock first(In("profile.ini"));
        EXPECT_FALSE(LockIsFree(lockFile));
        second = std::thread([&] {
            const platform::FileLock waiting(In("link.ini"));
            secondHolds = true;
        });
        // Gives the second thread time to reach the lock. On a slow machine the thread may not
        // have got there, but then secondHolds is still false, so the delay can hide a defect yet
        // never cause a false alarm.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(secondHolds);
    }
    second.join();
    EXPECT_TRUE(secondHolds);
    EXPECT_TRUE(LockIsFree(lockFile));
    EXPECT_TRUE(fs::exists(lockFile));  // left in place for the next writer
}

// A path that names no file is refused before a temporary or lock file is made, also
// in the working directory, where an empty path would otherwise put them.
TEST_F(FileTest, PathsWithoutAFileNameAreRefusedBeforeAnythingIsMade) {
    fs::create_directory(In("directory"));
    const fs::path previousDirectory = fs::current_path();
    fs::current_path(Dir());
    const std::set<std::string> before = k4test::EntriesOf(Dir());
    // An empty path is ENOENT by the POSIX rules. "directory/" exists, but its filename() is empty
    // in std::filesystem, so a name built from it would land inside the directory; the emptiness
    // check below covers that.
    const struct {
        fs::path path;
        int errorNumber;
    } cases[] = {{"", ENOENT}, {"directory/", EISDIR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ExpectFileError([&] { platform::ReplaceFileContent(c.path, "text"); }, c.path,
                        c.errorNumber);
        ExpectFileError([&] { platform::CheckCanReplace(c.path); }, c.path, c.errorNumber);
        ExpectFileError([&] { const platform::FileLock lock(c.path); }, c.path, c.errorNumber);
    }
    EXPECT_EQ(k4test::EntriesOf(Dir()), before);
    EXPECT_TRUE(fs::is_empty(In("directory")));
    fs::current_path(previousDirectory);
}

TEST_F(FileTest, TheLongestFileNameGetsItsLockAndReplacement) {
    // A name of NAME_MAX bytes is the longest a file may have, so adding even one byte for a lock
    // or temporary name would fail with ENAMETOOLONG; those names must be built from a shortened
    // one.
    const std::string longest(NAME_MAX, 'n');
    const fs::path target = Dir() / longest;
    {
        const platform::FileLock lock(target);
        platform::ReplaceFileContent(target, "text");
    }
    EXPECT_EQ(k4test::ReadBytes(target), "text");
    // 1 + 200 + 5 = 206 bytes: the part between the dot and the suffix is limited to 200.
    EXPECT_EQ(platform::FileLock::LockFilePath(target).filename().string().size(),
              std::string_view(".").size() + 200 + std::string_view(".lock").size());
}

TEST_F(FileTest, LockFailureIsAFileError) {
    // The error names the lock file and not the profile, because opening the lock file is the step
    // that fails.
    ExpectFileError([&] { const platform::FileLock lock(In("missing/profile.ini")); },
                    In("missing/.profile.ini.lock"), ENOENT);
}

}  // namespace
