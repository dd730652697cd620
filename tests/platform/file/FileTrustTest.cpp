// Which files a program may load code by: owner, write permissions, the directory that
// holds the file, links on the way, and only regular files.
#include <cerrno>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/file/FileError.h"
#include "platform/file/FileTrust.h"
#include "tests/support/FileHelpers.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using platform::TrustedOwner;

// What CheckTrustedFile says of `file`: "" when it is trusted, else "<errno> <what()>".
std::string Verdict(const fs::path& file, TrustedOwner owner = TrustedOwner::kUserOrRoot) {
    try {
        platform::CheckTrustedFile(file, owner);
        return "";
    } catch (const platform::FileError& error) {
        // The number comes first and ends at the first space, which is where ExpectRefused splits
        // the text.
        return std::to_string(error.errorNumber()) + " " + error.what();
    }
}

void ExpectRefused(const std::string& verdict, int errorNumber, const fs::path& named,
                   const std::string& reason) {
    // An accepted file gives an empty verdict. find() then returns npos, the whole empty string is
    // compared with the number, and the check fails as it should.
    EXPECT_EQ(verdict.substr(0, verdict.find(' ')), std::to_string(errorNumber)) << verdict;
    // The reason has to follow the quoted path directly. `named` may be a directory or a link on
    // the way rather than the file that was asked about.
    EXPECT_NE(verdict.find('"' + named.string() + "\": " + reason), std::string::npos) << verdict;
}

class FileTrustTest : public testing::Test {
protected:
    fs::path Make(const char* name, mode_t mode) const {
        const fs::path file = temp_.path() / name;
        k4test::WriteBytes(file, "module");
        // The mode is set after the file is made, because the umask would otherwise take bits
        // away, such as the group's write bit in 0664.
        chmod(file.c_str(), mode);
        return file;
    }
    fs::path MakeDirectory(const char* name, mode_t mode) const {
        const fs::path directory = temp_.path() / name;
        fs::create_directory(directory);
        chmod(directory.c_str(), mode);
        return directory;
    }

    k4test::TempDir temp_;
};

TEST_F(FileTrustTest, OwnFilesThatOnlyTheirOwnerMayWriteAreTrusted) {
    EXPECT_EQ(Verdict(Make("read-only", 0444)), "");
    EXPECT_EQ(Verdict(Make("library.so", 0755)), "");
    const fs::path sticky = MakeDirectory("tmp", 01777);  // as /tmp: nobody else may rename
    k4test::WriteBytes(sticky / "registry", "");
    EXPECT_EQ(Verdict(sticky / "registry"), "");
    // The target is relative to the link's directory, so this leads to the library.so made above.
    fs::create_symlink("library.so", temp_.path() / "link.so");
    EXPECT_EQ(Verdict(temp_.path() / "link.so"), "");
}

TEST_F(FileTrustTest, WhatOthersMayWriteIsRefusedWithTheFileAndTheReason) {
    const char* kWritable = "group or others may write to it";
    ExpectRefused(Verdict(Make("group", 0664)), EACCES, temp_.path() / "group", kWritable);
    // In 0646 only others may write and the group may not, so each of the two bits is tested
    // alone.
    ExpectRefused(Verdict(Make("world", 0646)), EACCES, temp_.path() / "world", kWritable);

    const fs::path open = MakeDirectory("open", 0777);
    k4test::WriteBytes(open / "registry", "");
    // The directory is named, not the file: whoever may write to a directory without the sticky
    // bit can swap the file in it, whatever the file's own mode is.
    ExpectRefused(Verdict(open / "registry"), EACCES, open, kWritable);

    // A link of our own is no better than the directory the file lies in.
    fs::create_symlink(open / "registry", temp_.path() / "into-open");
    ExpectRefused(Verdict(temp_.path() / "into-open"), EACCES, open, kWritable);
}

TEST_F(FileTrustTest, OnlyRegularFilesAndNeverAFifoOrDevice) {
    const fs::path fifo = temp_.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ExpectRefused(Verdict(fifo), EINVAL, fifo, "not a regular file");  // and no wait for a writer
    // Everyone may normally write to /dev/null, yet the reason expected is its type, so the type
    // has to be judged before the permissions.
    ExpectRefused(Verdict("/dev/null"), EINVAL, "/dev/null", "not a regular file");
    ExpectRefused(Verdict(MakeDirectory("directory", 0700)), EINVAL, temp_.path() / "directory",
                  "not a regular file");
    // Only the errno is compared, which leaves the wording for a missing file open.
    const std::string missing = Verdict(temp_.path() / "missing");
    EXPECT_EQ(missing.substr(0, missing.find(' ')), std::to_string(ENOENT)) << missing;
}

TEST_F(FileTrustTest, AnotherUsersFileDirectoryOrLinkIsRefused) {
    if (!k4test::RunningAsRoot()) GTEST_SKIP() << "files of another user need root";
    const uid_t other = k4test::kUnprivilegedUid;
    const std::string kOther = "owned by user " + std::to_string(other);

    const fs::path theirs = Make("theirs.so", 0644);
    ASSERT_EQ(chown(theirs.c_str(), other, other), 0);
    ExpectRefused(Verdict(theirs), EACCES, theirs, kOther + ", neither you nor root");

    const fs::path directory = MakeDirectory("VekK4", 0700);
    // The file inside belongs to root, but the directory's owner could replace it, so the
    // directory is what gets refused.
    ASSERT_EQ(chown(directory.c_str(), other, other), 0);
    k4test::WriteBytes(directory / "registry", "");
    ExpectRefused(Verdict(directory / "registry"), EACCES, directory,
                  kOther + ", neither you nor root");

    const fs::path sticky = MakeDirectory("tmp", 01777);
    // The link points to a file that would pass by itself, and the sticky directory is accepted
    // too. Only the link's owner is left as a reason, and the error names the link.
    fs::create_symlink(Make("ours.so", 0644), sticky / "planted");
    ASSERT_EQ(lchown((sticky / "planted").c_str(), other, other), 0);
    ExpectRefused(Verdict(sticky / "planted"), EACCES, sticky / "planted",
                  kOther + ", neither you nor root");
}

TEST_F(FileTrustTest, RootOnlyTrustsRootsFiles) {
    if (!k4test::RunningAsRoot()) GTEST_SKIP() << "root's files need root";
    const fs::path ours = Make("registry", 0644);
    EXPECT_EQ(Verdict(ours, TrustedOwner::kRoot), "");
    // Only the owner changes; the group stays 0 and the mode 0644. The refusal therefore rests on
    // the owner alone, and its reason ends in "not root" because kRoot accepts no other user.
    ASSERT_EQ(chown(ours.c_str(), k4test::kUnprivilegedUid, 0), 0);
    ExpectRefused(Verdict(ours, TrustedOwner::kRoot), EACCES, ours,
                  "owned by user " + std::to_string(k4test::kUnprivilegedUid) + ", not root");
}

}  // namespace
