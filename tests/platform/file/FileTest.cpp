// The file layer: atomic replacement, the early write check, the lock file and the
// text of FileError.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/file/FileContent.h"
#include "platform/file/FileError.h"
#include "platform/file/FileLock.h"
#include "platform/file/SymbolicLinks.h"
#include "tests/support/FileHelpers.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using platform::FileError;
using namespace std::string_view_literals;

// Runs `operation`, expecting it to throw FileError naming `path` with `errorNumber`.
void ExpectFileError(const std::function<void()>& operation, const fs::path& path,
                     int errorNumber) {
    try {
        operation();
        ADD_FAILURE() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), path);
        EXPECT_EQ(error.errorNumber(), errorNumber) << error.what();
        std::string shown = path.string();  // a NUL byte is shown as \0
        // Each pass trades one NUL for a visible backslash and zero, so the search ends once no
        // NUL is left.
        for (std::size_t at; (at = shown.find('\0')) != std::string::npos;)
            shown.replace(at, 1, "\\0");
        EXPECT_NE(std::string(error.what()).find(shown), std::string::npos);
        // The system's text for the errno has to appear, so a FileError that gives a reason of its
        // own, such as "not a regular file", can't be checked with this helper.
        EXPECT_NE(std::string(error.what()).find(std::strerror(errorNumber)), std::string::npos);
    }
}

// An edit for UpdateFileContent.
std::string AppendLine(const std::optional<std::string>& current) {
    // A missing file counts as an empty one. The text is added with no separator, so "new" becomes
    // "newline\r\n".
    return current.value_or("") + "line\r\n";
}

// GoogleTest builds a new fixture object for each test, so no test sees the files of another.
// Names given to In() must be relative, because joining an absolute path would drop the temporary
// directory.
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
    EXPECT_EQ(error.code(), std::errc::no_space_on_device);
    EXPECT_EQ(error.errorNumber(), ENOSPC);
    // An exception may be copied on its way to a handler, so the copy has to keep both the path
    // and the text.
    const FileError copy = error;
    EXPECT_EQ(copy.path(), fs::path("/data/camera.txt"));
    EXPECT_STREQ(copy.what(), error.what());
}

TEST_F(FileTest, ReplaceCreatesAndReplacesWithoutLeftovers) {
    // A fixed umask makes the mode expected for a new file independent of the shell that runs the
    // tests.
    const k4test::UmaskGuard mask(027);
    const fs::path file = In("report.txt");
    platform::ReplaceFileContent(file, "first\r\n");
    EXPECT_EQ(k4test::ReadBytes(file), "first\r\n");
    EXPECT_EQ(k4test::ModeOf(file), 0640u);  // 0666 less the umask

    // A file newly made under this umask gets 0640, so finding 0604 afterwards shows that the old
    // file's mode was carried over.
    chmod(file.c_str(), 0604);
    // The sv literal keeps its length. Built from a plain literal, the string would stop at the
    // leading NUL and be empty.
    const std::string binary("\0\xff\r\nsecond"sv);
    platform::ReplaceFileContent(file, binary);
    EXPECT_EQ(k4test::ReadBytes(file), binary);
    EXPECT_EQ(k4test::ModeOf(file), 0604u);

    // Empty content is a valid replacement: the file stays, with no bytes in it.
    platform::ReplaceFileContent(file, "");
    EXPECT_EQ(k4test::ReadBytes(file), "");
    EXPECT_EQ(k4test::EntriesOf(Dir()), (std::set<std::string>{"report.txt"}));
}

TEST_F(FileTest, ReplaceFollowsLinksAndKeepsThem) {
    fs::create_directory(In("real"));
    k4test::WriteBytes(In("real/target.ini"), "old");
    fs::create_symlink("real/target.ini", In("relative"));  // relative to the link's directory
    fs::create_symlink(In("relative"), In("absolute"));     // a chain of two links
    // The target doesn't exist yet, but its directory does, so writing through the link has to
    // create real/new.ini.
    fs::create_symlink("real/new.ini", In("dangling"));

    // The path runs from absolute through relative to real/target.ini, and the last one is what
    // must be replaced. A rename onto the name passed in would turn that link into a plain file
    // and leave "old" in the target.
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
    mkfifo(In("fifo").c_str(), 0600);
    k4test::WriteBytes(In("file"), "kept");
    // A link to itself can never be resolved, which gives ELOOP.
    fs::create_symlink("loop", In("loop"));
    const struct {
        fs::path path;
        int errorNumber;
    } cases[] = {
        {In("directory"), EISDIR},       {In("fifo"), EINVAL}, {In("missing/file.txt"), ENOENT},
        {In("file/below.txt"), ENOTDIR}, {In("loop"), ELOOP},
    };
    // Taken after the setup, so that a temporary file left by any of the failed calls shows up as
    // a difference.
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
    chmod(In("read-only").c_str(), 0444);
    // Renaming over a file needs write permission on the directory only, so mode 0444 would not
    // stop a replacement by itself. The file's own permission has to be asked about separately.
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
    // A missing file is an ordinary answer and gives no error, so callers can tell it from a file
    // that exists but can't be read.
    EXPECT_EQ(platform::ReadFileContent(In("missing")), std::nullopt);
    ExpectFileError([&] { platform::ReadFileContent(In("directory")); }, In("directory"), EISDIR);
    // Opening a FIFO for reading normally blocks until a writer comes. None does here, so the call
    // has to refuse it without such a wait.
    ExpectFileError([&] { platform::ReadFileContent(In("fifo")); }, In("fifo"), EINVAL);
}

TEST_F(FileTest, EarlyCheckReportsWithoutChangingAnything) {
    fs::create_directory(In("directory"));
    mkfifo(In("fifo").c_str(), 0600);
    k4test::WriteBytes(In("existing"), "kept");
    fs::create_symlink("existing", In("link"));
    // The times are compared down to the nanosecond, because a check that rewrote the file with
    // the same bytes would go unnoticed by a comparison of content.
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
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(k4test::ReadBytes(In("existing")), "kept");
    // The check may not leave a probe, temporary or lock file behind, and new.txt must still not
    // exist.
    EXPECT_EQ(k4test::EntriesOf(Dir()), entries);
}

TEST_F(FileTest, EarlyCheckSeesMissingPermissions) {
    if (k4test::RunningAsRoot()) GTEST_SKIP() << "root may write anywhere";
    fs::create_directory(In("locked"));
    k4test::WriteBytes(In("read-only"), "kept");
    chmod(In("read-only").c_str(), 0444);
    chmod(In("locked").c_str(), 0555);
    // A new file is judged by its directory, an existing one by its own mode: "read-only" lies in
    // a writable directory and is refused all the same.
    ExpectFileError([&] { platform::CheckCanReplace(In("locked/new.txt")); }, In("locked/new.txt"),
                    EACCES);
    ExpectFileError([&] { platform::CheckCanReplace(In("read-only")); }, In("read-only"), EACCES);
    chmod(In("locked").c_str(), 0755);
}

// True when another open file description can take the lock right now.
bool LockIsFree(const fs::path& lockFile) {
    // flock() locks belong to the open file description, so this separate open competes with a
    // FileLock even within one process. A lock file that can't be opened counts as free; a test
    // that needs it to exist has to check that itself.
    const int fd = open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    // LOCK_NB answers at once instead of waiting. If the lock is won, closing the descriptor gives
    // it up again.
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

TEST_F(FileTest, LockIsSharedByLinksAndWaitsForTheHolder) {
    k4test::WriteBytes(In("profile.ini"), "");
    fs::create_symlink("profile.ini", In("link.ini"));
    // The lock's name comes from the file at the end of the link, so link.ini and profile.ini meet
    // at .profile.ini.lock. Locks named after the link would let two writers into the same file.
    const fs::path lockFile = platform::FileLock::LockFilePath(In("link.ini"));
    EXPECT_EQ(lockFile, In(".profile.ini.lock"));

    std::atomic<bool> secondHolds{false};
    std::thread second;
    {
        const platform::FileLock first(In("profile.ini"));
        EXPECT_FALSE(LockIsFree(lockFile));
        second = std::thread([&] {
            const platform::FileLock waiting(In("link.ini"));
            secondHolds = true;
        });
        // Gives the second thread time to reach the lock. If it is slower than this, the check
        // below still passes, so a busy machine can't make the test fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(secondHolds);
    }
    // The join has to come after the block that holds `first`. Inside it, the second thread would
    // wait for the lock while this one waited for the thread.
    second.join();
    EXPECT_TRUE(secondHolds);
    EXPECT_TRUE(LockIsFree(lockFile));
    EXPECT_TRUE(fs::exists(lockFile));  // left in place for the next writer
}

// A path that names no file, or one that cannot be a file, is refused before a
// temporary or lock file is made, also in the working directory, where an empty path
// or "." would otherwise put them.
TEST_F(FileTest, PathsWithoutAFileNameAreRefusedBeforeAnythingIsMade) {
    fs::create_directory(In("directory"));
    const fs::path previousDirectory = fs::current_path();
    // The relative paths in the table are resolved against the working directory, so stray files
    // would land where the listing below sees them. The setting belongs to the whole process and
    // is put back at the end.
    fs::current_path(Dir());
    // NAME_MAX + 1 is one byte more than a file name may have. In the last row the count of 9
    // keeps the bytes after the NUL; without it the string would end at "xy".
    const struct {
        fs::path path;
        int errorNumber;
    } cases[] = {
        {"", ENOENT},
        {"directory/", EISDIR},
        {"directory", EISDIR},
        {".", EISDIR},
        {"..", EISDIR},
        {"fifo", EINVAL},
        {std::string(NAME_MAX + 1, 'n'), ENAMETOOLONG},
        {std::string("xy\0zw.cam", 9), EINVAL},  // the system would take "xy"
    };
    mkfifo("fifo", 0600);
    // This is the file a system call would reach if the path were cut at its NUL, so its content
    // shows whether that happened.
    k4test::WriteBytes("xy", "kept");
    const std::set<std::string> before = k4test::EntriesOf(Dir());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ExpectFileError([&] { platform::ReplaceFileContent(c.path, "text"); }, c.path,
                        c.errorNumber);
        ExpectFileError([&] { platform::UpdateFileContent(c.path, AppendLine); }, c.path,
                        c.errorNumber);
        ExpectFileError([&] { platform::CheckCanReplace(c.path); }, c.path, c.errorNumber);
        // The error names the path that was passed in, not a lock file, because the path is
        // refused before a lock file comes into play.
        ExpectFileError([&] { const platform::FileLock lock(c.path); }, c.path, c.errorNumber);
    }
    // Index 7 is the row with the NUL, the last one. A row inserted before it shifts the index.
    ExpectFileError([&] { platform::ReadFileContent(cases[7].path); }, cases[7].path, EINVAL);
    EXPECT_EQ(k4test::ReadBytes(In("xy")), "kept");
    EXPECT_EQ(k4test::EntriesOf(Dir()), before);
    EXPECT_TRUE(fs::is_empty(In("directory")));
    fs::current_path(previousDirectory);
}

TEST_F(FileTest, TheLongestFileNameGetsItsLockAndReplacement) {
    // With NAME_MAX at 255, as on Linux, a leading "." and a trailing ".lock" would make 261
    // bytes, too long for a name. Names derived from the target therefore have to be shortened.
    const std::string longest(NAME_MAX, 'n');
    const fs::path target = Dir() / longest;
    {
        const platform::FileLock lock(target);
        // This thread already holds the lock, so ReplaceFileContent must not take it too: a second
        // flock() through another open would wait forever.
        platform::ReplaceFileContent(target, "text");
    }
    EXPECT_EQ(k4test::ReadBytes(target), "text");
    // Only 200 bytes of the target's name go into the lock's name: 1 + 200 + 5 = 206.
    EXPECT_EQ(platform::FileLock::LockFilePath(target).filename().string().size(),
              std::string_view(".").size() + 200 + std::string_view(".lock").size());
}

// A link, FIFO or device planted as the lock file is neither followed nor waited on:
// nothing is made where the link points.
TEST_F(FileTest, ALockFileThatIsNoRegularFileIsRefused) {
    fs::create_directory(In("private"));
    // The link's target doesn't exist. An open that creates files and follows links would make it,
    // and the check that "private" is empty would fail.
    fs::create_symlink(In("private/made-through-the-link"), In(".linked.ini.lock"));
    // The error names the lock file, since that is what stands in the way, and not the file to be
    // locked.
    ExpectFileError([&] { const platform::FileLock lock(In("linked.ini")); },
                    In(".linked.ini.lock"), ELOOP);
    ExpectFileError([&] { platform::UpdateFileContent(In("linked.ini"), AppendLine); },
                    In(".linked.ini.lock"), ELOOP);
    EXPECT_TRUE(fs::is_empty(In("private")));
    EXPECT_FALSE(fs::exists(In("linked.ini")));

    ASSERT_EQ(mkfifo(In(".fifo.ini.lock").c_str(), 0600), 0);
    // The alarm is set in the child, so a lock that hangs ends the child and not the test run. The
    // callback returns an empty string for success, otherwise what went wrong.
    const std::string failure = k4test::InChild([&]() -> std::string {
        alarm(10);  // a wait for a FIFO's writer would never end
        try {
            const platform::FileLock lock(In("fifo.ini"));
            return "a FIFO served as the lock file";
        } catch (const FileError& error) {
            return error.errorNumber() == EINVAL ? "" : error.what();
        }
    });
    EXPECT_EQ(failure, "");
}

// Another process that keeps the file's lock (another user's, or a stuck one) delays a
// reader only briefly; the file is then read as it stands.
TEST_F(FileTest, AReaderDoesNotWaitLongForALockThatIsKept) {
    k4test::WriteBytes(In("registry"), "whole\n");
    // The lock is taken on the data file itself and not on a .lock file beside it, so this is the
    // lock a reader meets.
    const int holder = open(In("registry").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    // A thread can't be joined with a time limit. The future can be waited on with one, which
    // tells a short delay from a reader that is stuck.
    std::promise<std::optional<std::string>> read;
    std::future<std::optional<std::string>> result = read.get_future();
    std::thread reader([&] { read.set_value(platform::ReadFileContent(In("registry"))); });
    const bool done = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    close(holder);  // lets a reader that waits without a bound go on
    reader.join();
    EXPECT_TRUE(done) << "the reader waited for as long as the lock was kept";
    EXPECT_EQ(result.get(), "whole\n");
}

TEST_F(FileTest, AppendingOpensOnlyRegularFilesByTheLinkRule) {
    const int fd = platform::OpenForAppending(In("trace.log"));
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write(fd, "two\n", 4), 4);
    close(fd);
    // The second open must neither truncate the file nor start at its beginning, or "two" would be
    // lost.
    const int again = platform::OpenForAppending(In("trace.log"));
    EXPECT_EQ(write(again, "three\n", 6), 6);
    close(again);
    EXPECT_EQ(k4test::ReadBytes(In("trace.log")), "two\nthree\n");
    // The close() matters only if the open succeeds against expectation; it keeps the descriptor
    // from leaking.
    ExpectFileError([&] { close(platform::OpenForAppending(In("missing/trace.log"))); },
                    In("missing/trace.log"), ENOENT);

    // Refused before they are opened: no wait for a FIFO's reader, no device opened.
    ASSERT_EQ(mkfifo(In("fifo").c_str(), 0600), 0);
    for (const fs::path& path : {In("fifo"), fs::path("/dev/full")}) {
        SCOPED_TRACE(path);
        // Checked by hand because the message gives its own reason in place of the system's text,
        // which ExpectFileError insists on.
        try {
            close(platform::OpenForAppending(path));
            ADD_FAILURE() << "opened";
        } catch (const FileError& error) {
            EXPECT_EQ(error.errorNumber(), EINVAL);
            EXPECT_EQ(error.what(),
                      "cannot append to \"" + path.string() + "\": not a regular file");
        }
    }
}

TEST_F(FileTest, LockFailureIsAFileError) {
    // The missing directory is first noticed when the lock file is to be made, so the error names
    // the lock file.
    ExpectFileError([&] { const platform::FileLock lock(In("missing/profile.ini")); },
                    In("missing/.profile.ini.lock"), ENOENT);
}

TEST_F(FileTest, FilesBeyondTheLimitAreRefusedBeforeTheyAreRead) {
    // Sparse: the file costs no disk, and must cost neither time nor memory.
    constexpr off_t kHuge = off_t{1} << 30;
    const fs::path huge = In("huge.ini");
    k4test::WriteBytes(huge, "[Main]\r\n");
    // Extending a file with truncate() leaves a hole that reads as zeros, so a full read would
    // have to go through 1 GiB.
    ASSERT_EQ(truncate(huge.c_str(), kHuge), 0);
    ExpectFileError([&] { platform::ReadFileContent(huge); }, huge, EFBIG);
    ExpectFileError([&] { platform::UpdateFileContent(huge, AppendLine); }, huge, EFBIG);
    EXPECT_EQ(fs::file_size(huge), static_cast<std::uintmax_t>(kHuge));

    // The limit is inclusive: a file of exactly kMaxFileContentBytes is still read.
    const std::string largest(platform::kMaxFileContentBytes, 'x');
    k4test::WriteBytes(In("largest"), largest);
    EXPECT_EQ(platform::ReadFileContent(In("largest")), largest);
    // There is no .huge.ini.lock in the list, so a refused update leaves not even a lock file
    // behind.
    EXPECT_EQ(k4test::EntriesOf(Dir()), (std::set<std::string>{"huge.ini", "largest"}));
}

TEST_F(FileTest, TemporaryFilesOfWritersThatAreGoneAreCleared) {
    // Yields a process id that was valid and is now unused. The child has to be reaped, since a
    // zombie still holds its id, and it leaves by _exit() so that the parent's exit handlers and
    // buffered output don't run twice.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string ofGone = ".profile.ini.tmp-" + std::to_string(gone) + "-0-1";
    // Everything here must survive the clearing. The names differ from the leftover's in one
    // respect each: a live process, another target, or a tail that isn't in the expected form. A
    // match on the prefix alone would delete too much.
    const std::set<std::string> kept = {
        "profile.ini",
        ".profile.ini.tmp-" + std::to_string(getpid()) + "-7-1",  // a writer still at work
        ".profile.ini.tmp-1-0-1",                                 // init's, which never goes
        ".other.ini.tmp-" + std::to_string(gone) + "-0-1",        // another file's
        ".profile.ini.tmp-" + std::to_string(gone) + "x",         // not a name of ours
    };
    for (const std::string& name : kept)
        k4test::WriteBytes(In(name.c_str()), "partial");

    k4test::WriteBytes(In(ofGone.c_str()), "partial");
    platform::ReplaceFileContent(In("profile.ini"), "new");
    EXPECT_EQ(k4test::EntriesOf(Dir()), kept);

    // The first call removed the leftover, so it is planted again to show that UpdateFileContent
    // clears as well.
    k4test::WriteBytes(In(ofGone.c_str()), "partial");
    platform::UpdateFileContent(In("profile.ini"), AppendLine);
    std::set<std::string> withLock = kept;
    // Only the update leaves a lock file; after the replacement above there was none.
    withLock.insert(".profile.ini.lock");
    EXPECT_EQ(k4test::EntriesOf(Dir()), withLock);
    EXPECT_EQ(k4test::ReadBytes(In("profile.ini")), "newline\r\n");
}

// Run as nobody where the tests run as root, so that the directory's permissions apply.
TEST_F(FileTest, WritableFileInAReadOnlyDirectoryIsRewrittenInPlace) {
    const fs::path shared = In("shared");
    const fs::path file = shared / "profile.ini";
    fs::create_directory(shared);
    k4test::WriteBytes(file, "[Main]\r\nX=1\r\n");
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(chmod(shared.c_str(), 0555), 0);
    // Lets the child, once it runs as another user, pass through the temporary directory to reach
    // "shared".
    ASSERT_EQ(chmod(Dir().c_str(), 0711), 0);
    struct stat before {};
    stat(file.c_str(), &before);

    // Giving up root with setuid() can't be undone, so it is done in a child.
    const std::string failure = k4test::InChild([&]() -> std::string {
        if (k4test::RunningAsRoot() && setuid(k4test::kUnprivilegedUid) != 0) return "no setuid";
        try {
            platform::CheckCanReplace(file);
            platform::UpdateFileContent(file, AppendLine);
            if (k4test::ReadBytes(file) != "[Main]\r\nX=1\r\nline\r\n") return "not updated";
            // The new text has 7 bytes and the old one 19. A rewrite in place has to cut the rest
            // off, or the tail of the old text would remain.
            platform::ReplaceFileContent(file, "short\r\n");
        } catch (const FileError& error) {
            return error.what();
        }
        try {
            platform::ReplaceFileContent(shared / "new.txt", "text");
            return "a file was made in a read-only directory";
        } catch (const FileError& error) {
            return error.errorNumber() == EACCES ? "" : error.what();
        }
    });
    // Without write permission on the directory, a user other than root could not delete the file
    // in it when the test cleans up.
    chmod(shared.c_str(), 0755);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(k4test::ReadBytes(file), "short\r\n");
    struct stat after {};
    stat(file.c_str(), &after);
    // The same inode shows that the file was rewritten in place; a rename would have put a new one
    // there.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(k4test::EntriesOf(shared), (std::set<std::string>{"profile.ini"}));
}

TEST(SymlinkRuleTest, FollowsOnlyWhereTheKernelsProtectedSymlinksRuleWould) {
    constexpr uid_t kRoot = 0;
    constexpr uid_t kUser = 1000;
    // A link is refused only when its directory is both sticky and world-writable and its owner is
    // neither the follower nor the directory's owner. The first row meets all of these conditions,
    // and each later row breaks one: 01775, for instance, lacks the write bit for others.
    const struct {
        mode_t directoryMode;
        uid_t directoryOwner;
        uid_t linkOwner;
        uid_t follower;
        bool follows;
    } cases[] = {
        {01777, kRoot, kUser, kRoot, false},  // a user's link in /tmp, followed by root
        {01777, kRoot, kUser, kUser, true},   // by its owner
        {01777, kUser, kUser, kRoot, true},   // owned by the directory's owner
        {00777, kRoot, kUser, kRoot, true},   // not sticky
        {01775, kRoot, kUser, kRoot, true},   // not world-writable
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.directoryMode << std::dec << " dir "
                                        << c.directoryOwner << " link " << c.linkOwner);
        EXPECT_EQ(
            platform::MayFollowSymlink(c.directoryMode, c.directoryOwner, c.linkOwner, c.follower),
            c.follows);
    }
}

TEST_F(FileTest, LinkPlantedInASharedStickyDirectoryIsNotWrittenThrough) {
    if (!k4test::RunningAsRoot()) GTEST_SKIP() << "planting a link of another user needs root";
    const fs::path sticky = In("tmp");
    fs::create_directory(sticky);
    ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
    k4test::WriteBytes(In("victim"), "kept");
    fs::create_symlink(In("victim"), sticky / "planted");
    // lchown() changes the owner of the link itself; chown() would follow it and give the victim
    // away.
    ASSERT_EQ(
        lchown((sticky / "planted").c_str(), k4test::kUnprivilegedUid, k4test::kUnprivilegedUid),
        0);
    // Root follows another user's link in a sticky, world-writable directory, the first row of the
    // table above. All three ways to write have to refuse it.
    ExpectFileError([&] { platform::ReplaceFileContent(sticky / "planted", "x"); },
                    sticky / "planted", EACCES);
    ExpectFileError([&] { platform::UpdateFileContent(sticky / "planted", AppendLine); },
                    sticky / "planted", EACCES);
    ExpectFileError([&] { close(platform::OpenForAppending(sticky / "planted")); },
                    sticky / "planted", EACCES);
    EXPECT_EQ(k4test::ReadBytes(In("victim")), "kept");

    fs::create_symlink(In("victim"), sticky / "own");  // the directory owner's and ours
    platform::ReplaceFileContent(sticky / "own", "new");
    EXPECT_EQ(k4test::ReadBytes(In("victim")), "new");
}

TEST_F(FileTest, FileSizeLimitFailsTheWriteInsteadOfKillingTheWriter) {
    const fs::path file = In("settings.cam");
    k4test::WriteBytes(file, "old");
    const std::string failure = k4test::InChild([&]() -> std::string {
        // The default action of SIGXFSZ ends the process. A signal ignored by the parent would
        // stay ignored in the child and hide a write that doesn't guard against it.
        signal(SIGXFSZ, SIG_DFL);
        // Lowering the hard limit can't be undone without privileges, so the limit is set in the
        // child only.
        const rlimit limit{100, 100};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return "no limit";
        try {
            platform::ReplaceFileContent(file, std::string(101, 'x'));
            return "written beyond the limit";
        } catch (const FileError& error) {
            if (error.errorNumber() != EFBIG) return error.what();
        }
        try {
            // Exactly 100 bytes still fit, one fewer than the write that failed, so the earlier
            // failure must not stand in the way of a later write.
            platform::ReplaceFileContent(file, std::string(100, 'y'));
        } catch (const FileError& error) {
            return error.what();
        }
        return "";
    });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(k4test::ReadBytes(file), std::string(100, 'y'));
    EXPECT_EQ(k4test::EntriesOf(Dir()), (std::set<std::string>{"settings.cam"}));
}

}  // namespace
