// The private-profile calls on files: reading real files, in-place writes, the
// profile and its two routes, and what happens when the file system gets in the way.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/profile/PrivateProfile.h"
#include "tests/support/FileHelpers.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using platform::profile::ControlProfileFile;
using platform::profile::GetPrivateProfileInt;
using platform::profile::GetPrivateProfileString;
using platform::profile::WritePrivateProfileString;

// A value is read cut to 254 characters (a buffer of 255 with its terminator), written
// out so that a wrong constant fails.
constexpr std::size_t kMaxValueChars = 254;

// Runs `body` in a child process and returns its exit status (-1 when it did not exit).
int RunInChild(const std::function<int()>& body) {
    // The child gets its own copy of the process state, so limits and signal settings changed in
    // body do not reach the other tests. _exit ends it right there: returning would run the rest
    // of the test twice, and exit would run the parent's handlers and flush its copied output
    // buffers.
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The names in `directory` other than lock files, which writes leave on purpose.
std::set<std::string> EntriesBesideLocks(const fs::path& directory) {
    std::set<std::string> names = k4test::EntriesOf(directory);
    std::erase_if(names, [](const std::string& name) { return name.ends_with(".lock"); });
    return names;
}

class PrivateProfileTest : public testing::Test {
protected:
    void SetUp() override { fs::create_directory(Work()); }

    fs::path Work() const { return environment_.root() / "work"; }
    fs::path In(const char* name) const { return Work() / name; }
    fs::path Profile() const { return environment_.configDir() / "XVekK4.ini"; }

    k4test::IsolatedEnvironment environment_;
};

TEST_F(PrivateProfileTest, ReadsCrLfAndLfFiles) {
    for (const std::string_view text : {"[Main]\r\nCamera Type=RM-K4\r\n[Shutter]\r\nGamma=1\r\n",
                                        "[Main]\nCamera Type=RM-K4\n[Shutter]\nGamma=1\n"}) {
        SCOPED_TRACE(testing::PrintToString(text));
        k4test::WriteBytes(In("settings.cam"), text);
        EXPECT_EQ(GetPrivateProfileString("Main", "Camera Type", "Not Found", In("settings.cam")),
                  "RM-K4");
        EXPECT_EQ(GetPrivateProfileInt("shutter", "GAMMA", -1, In("settings.cam")), 1);
        EXPECT_EQ(GetPrivateProfileString("Shutter", "Binning", "Not Found", In("settings.cam")),
                  "Not Found");
    }
    EXPECT_EQ(GetPrivateProfileString("Main", "Camera Type", "Not Found", In("missing.cam")),
              "Not Found");
    EXPECT_EQ(GetPrivateProfileInt("Main", "TopLeftX", 100, In("missing.cam")), 100);
    // A default is cut like a value from a file: 300 characters come back as 254.
    EXPECT_EQ(GetPrivateProfileString("S", "A", std::string(300, 'd'), In("missing.cam")),
              std::string(kMaxValueChars, 'd'));
}

TEST_F(PrivateProfileTest, NumbersNeverThrow) {
    k4test::WriteBytes(In("numbers.ini"),
                       "[N]\r\nsuffix=5abc\r\nhuge=99999999999999999999\r\nnegative=-20\r\n"
                       "hex=0x5\r\nempty=\r\nwords=none\r\n");
    // The default 77 is for an absent key only. A key that is present but has no leading digits,
    // such as empty or words, gives 0.
    const struct {
        const char* key;
        int expected;
    } cases[] = {{"suffix", 5}, {"huge", INT_MAX}, {"negative", -20}, {"hex", 0},
                 {"empty", 0},  {"words", 0},      {"missing", 77}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(GetPrivateProfileInt("N", c.key, 77, In("numbers.ini")), c.expected);
    }
}

TEST_F(PrivateProfileTest, HugeValueIsCutWithNothingFromItsTail) {
    // The value of A is quoted and starts with 254 a's. The quotes have to go before the cut:
    // cutting first would lose the closing quote, keep the opening one and return it with only 253
    // a's.
    const std::string head(kMaxValueChars, 'a');
    std::string value = head + std::string(256 * 1024, 'b') + "\"";
    k4test::WriteBytes(In("huge.ini"), std::string("[S]\r\nA=\"") + value + "\r\nB=after\r\nC=1" +
                                           std::string(256 * 1024, '9') + "\r\n");
    EXPECT_EQ(GetPrivateProfileString("S", "A", "", In("huge.ini")), head);
    EXPECT_EQ(GetPrivateProfileString("S", "B", "", In("huge.ini")), "after");
    EXPECT_EQ(GetPrivateProfileInt("S", "C", 0, In("huge.ini")), INT_MAX);

    ASSERT_TRUE(WritePrivateProfileString("S", "B", "changed", In("huge.ini")));
    EXPECT_EQ(GetPrivateProfileString("S", "A", "", In("huge.ini")), head);
    EXPECT_EQ(GetPrivateProfileString("S", "B", "", In("huge.ini")), "changed");
}

TEST_F(PrivateProfileTest, WritesInPlaceKeepingEveryOtherByte) {
    const fs::path file = In("settings.cam");
    // The file does not exist yet; the first write creates it. The third write joins the Shutter
    // section already there instead of appending a second one.
    ASSERT_TRUE(WritePrivateProfileString("Main", "Camera Type", "RM-K4", file));
    ASSERT_TRUE(WritePrivateProfileString("Shutter", "Shutter Speed", "OFF", file));
    ASSERT_TRUE(WritePrivateProfileString("Shutter", "Trigger Mode", "Normal", file));
    EXPECT_EQ(k4test::ReadBytes(file),
              "[Main]\r\nCamera Type=RM-K4\r\n"
              "[Shutter]\r\nShutter Speed=OFF\r\nTrigger Mode=Normal\r\n");

    // The replaced line takes the caller's spelling and keeps its LF, while the mark, the comment
    // and the stray bytes stay. The text ends in [Main] without a line end, so the new key is
    // preceded by an added CR LF.
    k4test::WriteBytes(file,
                       "\xEF\xBB\xBF; mine\n[shutter]\nshutter speed = 1/30 \n\x01\xff\n[Main]");
    ASSERT_TRUE(WritePrivateProfileString("Shutter", "Shutter Speed", "1/60", file));
    ASSERT_TRUE(WritePrivateProfileString("Main", "Camera Type", "RM-K4", file));
    EXPECT_EQ(k4test::ReadBytes(file),
              "\xEF\xBB\xBF; mine\n[shutter]\nShutter Speed=1/60\n\x01\xff\n"
              "[Main]\r\nCamera Type=RM-K4\r\n");
}

TEST_F(PrivateProfileTest, RefusesCrAndLfInAnyField) {
    const fs::path file = In("settings.cam");
    k4test::WriteBytes(file, "[S]\r\nA=1\r\n");
    // Let through, the value "2\r\nB=3" would become a line A=2 and a second line B=3, a key the
    // caller never named.
    const struct {
        std::string_view section, key, value;
    } cases[] = {{"S\r\n[T]", "A", "2"},
                 {"S", "A\nB", "2"},
                 {"S", "A", "2\r\nB=3"},
                 {"S", "A", "2\r"},
                 {"S\n", "A", "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.section) + "|" + std::string(c.key) +
                                            "|" + std::string(c.value)));
        // Cleared first, so that EINVAL can come only from the call below and not from the case
        // before.
        errno = 0;
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, file));
        EXPECT_EQ(errno, EINVAL);
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, In("new.cam")));
    }
    EXPECT_EQ(k4test::ReadBytes(file), "[S]\r\nA=1\r\n");
    EXPECT_FALSE(fs::exists(In("new.cam")));
}

TEST_F(PrivateProfileTest, BatchWriteAppliesEveryEntryOrNone) {
    using platform::profile::ProfileEntry;
    const fs::path file = In("settings.cam");
    k4test::WriteBytes(file, "[Other]\nX=1\n");
    // Entries are applied in order, so the second Camera Type replaces the RM-K4 of the first, and
    // only one line remains, with the value x.
    const ProfileEntry entries[] = {
        {"Main", "Camera Type", "RM-K4"}, {"Shutter", "Gamma", "1"}, {"Main", "Camera Type", "x"}};
    ASSERT_TRUE(platform::profile::WritePrivateProfileStrings(entries, file));
    EXPECT_EQ(k4test::ReadBytes(file),
              "[Other]\nX=1\n[Main]\r\nCamera Type=x\r\n[Shutter]\r\nGamma=1\r\n");

    // The valid entry comes first, so checking each field only as it is applied could leave Gamma
    // at 0.
    const ProfileEntry withBadValue[] = {{"Shutter", "Gamma", "0"}, {"Shutter", "A", "1\r\nB=2"}};
    errno = 0;
    EXPECT_FALSE(platform::profile::WritePrivateProfileStrings(withBadValue, file));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(GetPrivateProfileString("Shutter", "Gamma", "", file), "1") << "nothing applied";
}

TEST_F(PrivateProfileTest, FollowsSymlinkAndKeepsMode) {
    fs::create_directory(In("shared"));
    const fs::path target = In("shared/settings.cam");
    k4test::WriteBytes(target, "[S]\r\nA=1\r\n");
    chmod(target.c_str(), 0640);
    fs::create_symlink("shared/settings.cam", In("link.cam"));

    ASSERT_TRUE(WritePrivateProfileString("S", "A", "2", In("link.cam")));
    EXPECT_TRUE(fs::is_symlink(In("link.cam")));
    EXPECT_EQ(k4test::ReadBytes(target), "[S]\r\nA=2\r\n");
    EXPECT_EQ(k4test::ModeOf(target), 0640u);
    EXPECT_EQ(EntriesBesideLocks(In("shared")), std::set<std::string>{"settings.cam"});
    EXPECT_EQ(EntriesBesideLocks(Work()), (std::set<std::string>{"link.cam", "shared"}));
    EXPECT_FALSE(fs::exists(In(".link.cam.lock")));  // the lock lies beside the target

    // 0666 & ~077 = 0600: a new file follows the umask, while an existing one keeps its mode as
    // checked above.
    const k4test::UmaskGuard mask(077);
    ASSERT_TRUE(WritePrivateProfileString("S", "A", "1", In("new.cam")));
    EXPECT_EQ(k4test::ModeOf(In("new.cam")), 0600u);
}

// Gives each writer and key a name of its own, such as W1K2 for writer 1 and key 2. The K keeps
// pairs like 1, 11 and 11, 1 apart.
std::string RaceKey(int writer, int key) {
    std::string name = "W";
    name += std::to_string(writer);
    name += 'K';
    name += std::to_string(key);
    return name;
}

TEST_F(PrivateProfileTest, RacingWritersLoseNoUpdate) {
    constexpr int kWriters = 3;
    constexpr int kKeysPerWriter = 20;
    const fs::path file = In("shared.ini");
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        // The writers are processes, so a lock that works only between threads would not be
        // enough. Each write changes one key but replaces the whole file, so two writers starting
        // from the same version would lose one key. All are started before the first is waited
        // for, so they can overlap.
        const pid_t child = fork();
        if (child == 0) {
            // Expectations that fail in the child would not reach the parent's result, so failures
            // are counted and passed on as the exit status.
            int failures = 0;
            for (int key = 0; key < kKeysPerWriter; ++key) {
                const std::string value = std::to_string(key);
                if (!WritePrivateProfileString("Race", RaceKey(writer, key), value, file)) {
                    ++failures;
                }
            }
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int writer = 0; writer < kWriters; ++writer) {
        for (int key = 0; key < kKeysPerWriter; ++key) {
            EXPECT_EQ(GetPrivateProfileInt("Race", RaceKey(writer, key), -1, file), key)
                << RaceKey(writer, key);
        }
    }
    EXPECT_EQ(EntriesBesideLocks(Work()), std::set<std::string>{"shared.ini"});
}

TEST_F(PrivateProfileTest, UnreadableFileIsNeverReplaced) {
    fs::create_directory(In("directory.ini"));
    mkfifo(In("fifo.ini").c_str(), 0600);
    std::vector<fs::path> unreadable = {In("directory.ini"), In("fifo.ini")};
    if (!k4test::RunningAsRoot()) {
        k4test::WriteBytes(In("locked.ini"), "[S]\r\nA=1\r\n");
        // The old content cannot be read, so a writer that took it for empty and replaced the
        // file, which mode 0200 would allow, would wipe out A=1.
        chmod(In("locked.ini").c_str(), 0200);  // writable, but not readable
        unreadable.push_back(In("locked.ini"));
    }
    const std::set<std::string> before = EntriesBesideLocks(Work());
    for (const fs::path& file : unreadable) {
        SCOPED_TRACE(file);
        EXPECT_EQ(GetPrivateProfileInt("S", "A", 42, file), 42);
        EXPECT_EQ(GetPrivateProfileString("S", "A", "default", file), "default");
        EXPECT_FALSE(WritePrivateProfileString("S", "A", "2", file));
    }
    EXPECT_EQ(EntriesBesideLocks(Work()), before);
    EXPECT_TRUE(fs::is_directory(In("directory.ini")));
    EXPECT_TRUE(fs::is_fifo(In("fifo.ini")));
    if (!k4test::RunningAsRoot()) {
        chmod(In("locked.ini").c_str(), 0600);
        EXPECT_EQ(k4test::ReadBytes(In("locked.ini")), "[S]\r\nA=1\r\n");
    }
}

// A write that the file system stops half way (here: the file size limit) leaves the
// old file whole. The limit also binds root, where a read-only mode would not.
TEST_F(PrivateProfileTest, FailedWriteLeavesOldFileWhole) {
    const fs::path file = In("settings.cam");
    const std::string original = "[Main]\r\nCamera Type=RM-K4\r\n[Shutter]\r\nGamma=1\r\n";
    k4test::WriteBytes(file, original);

    const int status = RunInChild([&] {
        // Going over the file size limit sends SIGXFSZ, which ends the process by default. With
        // the signal ignored, the write call fails with EFBIG instead, and the code under test
        // gets to handle it.
        std::signal(SIGXFSZ, SIG_IGN);
        // The new content holds a value of 4096 bytes, so the limit of 1024 stops the write before
        // all of it is on disk.
        const rlimit limit{1024, 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
        // Each outcome has its own exit status: 1 for a write that claims success, 2 for a wrong
        // errno, 3 for a limit that could not be set.
        if (WritePrivateProfileString("Shutter", "Gamma", std::string(4096, 'x'), file)) return 1;
        return errno == EFBIG ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(k4test::ReadBytes(file), original);
    EXPECT_EQ(EntriesBesideLocks(Work()), std::set<std::string>{"settings.cam"});
}

TEST_F(PrivateProfileTest, BareNameMeansTheProfileOnlyInTheControlsCalls) {
    EXPECT_EQ(platform::profile::ProfilePath(), Profile());
    // The name is matched without regard to case, yet the path has one fixed spelling, so both
    // names lead to one file on a case-sensitive file system.
    for (const char* name : {"XVekK4.ini", "xvekk4.INI"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ControlProfileFile(name).isProfile());
        EXPECT_EQ(ControlProfileFile(name).path(), Profile());
    }
    // A directory part, even "./", makes the name an ordinary path, and it is returned unchanged.
    for (const char* name : {"./XVekK4.ini", "dir/XVekK4.ini", "Other.ini"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ControlProfileFile(name).isProfile());
        EXPECT_EQ(ControlProfileFile(name).path(), fs::path(name));
    }

    // A settings file of that name is a file in the working directory.
    const k4test::WorkingDirectoryGuard workingDirectory(Work());
    // A plain path and a ControlProfileFile of the same name reach different files: the overload
    // picks the route, and the two contents read at the end show that neither write touched the
    // other file.
    ASSERT_TRUE(WritePrivateProfileString("Main", "Camera Type", "RM-K4", "XVekK4.ini"));
    EXPECT_TRUE(fs::exists(In("XVekK4.ini")));
    EXPECT_FALSE(fs::exists(Profile()));
    ASSERT_TRUE(
        WritePrivateProfileString("Main", "TopLeftX", "100", ControlProfileFile("XVekK4.ini")));
    EXPECT_EQ(k4test::ReadBytes(Profile()), "[Main]\r\nTopLeftX=100\r\n");
    EXPECT_EQ(k4test::ReadBytes(In("XVekK4.ini")), "[Main]\r\nCamera Type=RM-K4\r\n");
}

TEST_F(PrivateProfileTest, BothRoutesReachTheSameFile) {
    const ControlProfileFile profile(platform::profile::kProfileFileName);
    ASSERT_TRUE(platform::profile::WriteProfileInt("Shutter", "Black Level", -150));
    ASSERT_TRUE(WritePrivateProfileString("Shutter", "Is Visible", "1", profile));
    ASSERT_TRUE(platform::profile::WriteProfileString("About", "Model Name", "RM-K4"));

    EXPECT_EQ(GetPrivateProfileInt("Shutter", "Black Level", 0, profile), -150);
    EXPECT_EQ(platform::profile::GetProfileString("shutter", "is visible", "0"), "1");
    EXPECT_EQ(platform::profile::GetProfileInt("Shutter", "Is Visible", 0), 1);
    EXPECT_EQ(GetPrivateProfileString("About", "Model Name", "", profile), "RM-K4");
    EXPECT_EQ(platform::profile::GetProfileInt("Communication", "ComPort", 1), 1);
    EXPECT_EQ(k4test::ReadBytes(Profile()),
              "[Shutter]\r\nBlack Level=-150\r\nIs Visible=1\r\n[About]\r\nModel Name=RM-K4\r\n");
}

// A batch keeps the profile's writes, by every route, until it ends: reads on this
// thread see them, the file gets them in one replace, in order, and other files and
// refused fields are as without a batch.
TEST_F(PrivateProfileTest, WriteBatchKeepsTheProfilesWritesUntilItEnds) {
    const ControlProfileFile profile;
    k4test::WriteBytes(Profile(), "[Main]\r\nTopLeftX=7\r\n");
    {
        const platform::profile::ProfileWriteBatch batch;
        ASSERT_TRUE(WritePrivateProfileString("Main", "TopLeftX", "20", profile));
        ASSERT_TRUE(platform::profile::WriteProfileInt("Shutter", "Black Level", 150));
        {
            // A batch opened inside another joins it: its end writes nothing, as the check of the
            // unchanged file further down shows. The entries go to the profile by its plain path,
            // which counts as the profile too.
            const platform::profile::ProfileWriteBatch joined;
            ASSERT_TRUE(platform::profile::WritePrivateProfileStrings(
                std::vector<platform::profile::ProfileEntry>{{"Main", "TopLeftY", "30"}},
                Profile()));
        }
        errno = 0;
        // A refused field fails at the call and not at the end of the batch, so the caller learns
        // of it while the other pending writes stay.
        EXPECT_FALSE(WritePrivateProfileString("Main", "Bad", "a\nb", profile));
        EXPECT_EQ(errno, EINVAL);
        ASSERT_TRUE(WritePrivateProfileString("Main", "Camera Type", "RM-K4", In("a.cam")));
        EXPECT_EQ(k4test::ReadBytes(In("a.cam")), "[Main]\r\nCamera Type=RM-K4\r\n");

        EXPECT_EQ(GetPrivateProfileInt("Main", "TopLeftX", 0, profile), 20);
        EXPECT_EQ(platform::profile::ProfileSnapshot(profile).GetInt("Main", "TopLeftY", 0), 30);
        EXPECT_EQ(platform::profile::GetProfileInt("Shutter", "Black Level", 0), 150);
        EXPECT_EQ(k4test::ReadBytes(Profile()), "[Main]\r\nTopLeftX=7\r\n") << "not before the end";
    }
    EXPECT_EQ(k4test::ReadBytes(Profile()),
              "[Main]\r\nTopLeftX=20\r\nTopLeftY=30\r\n[Shutter]\r\nBlack Level=150\r\n");
}

// A write of what the file holds already is not made: same file, same time stamp, no
// lock file beside it, alone or at the end of a batch. A changed value still is.
TEST_F(PrivateProfileTest, WritingTheValuesTheFileHoldsChangesNothingOnDisk) {
    const ControlProfileFile profile;
    // The spaces and the lower case in the last line show that values are compared as read and not
    // as bytes: writing the line anew would turn it into "Black Level=150".
    const std::string text = "[Main]\r\nTopLeftX=7\r\n[Shutter]\r\nblack level = 150\r\n";
    k4test::WriteBytes(Profile(), text);
    const auto before = k4test::EntriesOf(environment_.configDir());
    struct stat original {};
    ASSERT_EQ(stat(Profile().c_str(), &original), 0);
    ASSERT_TRUE(WritePrivateProfileString("Main", "TopLeftX", "7", profile));
    ASSERT_TRUE(platform::profile::WriteProfileInt("Shutter", "Black Level", 150));
    {
        const platform::profile::ProfileWriteBatch batch;
        ASSERT_TRUE(WritePrivateProfileString("main", "topleftx", "7", profile));
    }
    struct stat after {};
    ASSERT_EQ(stat(Profile().c_str(), &after), 0);
    // A replacement renames a new file over the old one, which brings another inode, so an equal
    // st_ino speaks against one where the content alone could not tell.
    EXPECT_EQ(after.st_ino, original.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, original.st_mtim.tv_nsec);
    EXPECT_EQ(k4test::EntriesOf(environment_.configDir()), before);
    EXPECT_EQ(k4test::ReadBytes(Profile()), text);

    ASSERT_TRUE(WritePrivateProfileString("Main", "TopLeftX", "8", profile));
    EXPECT_EQ(GetPrivateProfileInt("Main", "TopLeftX", 0, profile), 8);
}

TEST_F(PrivateProfileTest, OnlyTheProfileGetsItsDirectoryCreated) {
    // Two levels are absent, fresh and config, so both have to be created. The last one gets 0700,
    // access for its owner only.
    const fs::path config = In("fresh/config");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);  // the environment guard restores it
    ASSERT_TRUE(platform::profile::WriteProfileInt("Communication", "ComPort", 3));
    EXPECT_EQ(platform::profile::GetProfileInt("Communication", "ComPort", 1), 3);
    EXPECT_EQ(k4test::ModeOf(config), 0700u);

    errno = 0;
    // For an ordinary path a missing directory is an error, so a mistyped path does not leave new
    // directories behind.
    EXPECT_FALSE(WritePrivateProfileString("Main", "Camera Type", "RM-K4", In("absent/a.cam")));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(fs::exists(In("absent")));
}

TEST_F(PrivateProfileTest, SnapshotAnswersFromTheVersionItRead) {
    k4test::WriteBytes(In("pair.ini"), "[Main]\r\nTopLeftX=1\r\nTopLeftY=1\r\n");
    // The file is read here, so both coordinates come from one version. Separate reads around the
    // write below could pair the old TopLeftX of 1 with the new TopLeftY of 2.
    const platform::profile::ProfileSnapshot snapshot(In("pair.ini"));
    ASSERT_TRUE(platform::profile::WritePrivateProfileStrings(
        {{{"Main", "TopLeftX", "2"}, {"Main", "TopLeftY", "2"}}}, In("pair.ini")));
    EXPECT_EQ(snapshot.GetInt("main", "topleftx", 0), 1);
    EXPECT_EQ(snapshot.GetString("Main", "TopLeftY", ""), "1");
    EXPECT_EQ(snapshot.GetString("Main", "Missing", "default"), "default");
    EXPECT_EQ(GetPrivateProfileInt("Main", "TopLeftY", 0, In("pair.ini")), 2);

    // Work() is a directory and cannot be read as a file; the snapshot then answers with defaults
    // instead of throwing.
    const platform::profile::ProfileSnapshot unreadable(Work());
    EXPECT_EQ(unreadable.GetInt("Main", "TopLeftX", 7), 7);
}

// A huge profile (here sparse) is neither read nor written, and the user learns why
// once, however often the control asks.
TEST_F(PrivateProfileTest, OversizeProfileGivesDefaultsRefusesWritesAndSaysSoOnce) {
    fs::create_directories(Profile().parent_path());
    k4test::WriteBytes(Profile(), "[Main]\r\nTopLeftX=5\r\n");
    // Lengthening by truncate adds a hole: 64 << 20 = 67108864 bytes, far above the limit of
    // 1048576. The valid text still stands at the start, so reading just a first part would give 5
    // instead of the default 100.
    ASSERT_EQ(truncate(Profile().c_str(), off_t{64} << 20), 0);
    // The capture spans two reads and a write, so a message for each call would make the text
    // differ from the single one expected.
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::profile::GetProfileInt("Main", "TopLeftX", 100), 100);
    EXPECT_EQ(GetPrivateProfileString("Main", "TopLeftX", "100", ControlProfileFile()), "100");
    EXPECT_FALSE(platform::profile::WriteProfileInt("Main", "TopLeftX", 7));
    EXPECT_EQ(errno, EFBIG);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(told, "XVekK4: the profile \"" + Profile().string() + "\" is larger than 1048576 " +
                        "bytes and is ignored: settings take their defaults and are not saved\n");
    // The refused write must leave both the size and the 20 bytes of text, 8 for the header line
    // and 12 for the key line.
    EXPECT_EQ(fs::file_size(Profile()), std::uintmax_t{64} << 20);
    std::string head(20, '\0');
    std::ifstream(Profile(), std::ios::binary).read(head.data(), 20);
    EXPECT_EQ(head, "[Main]\r\nTopLeftX=5\r\n");
}

}  // namespace
