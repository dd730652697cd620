// The order in which a replacement reaches the disk, observed at the system calls: the
// new content is flushed before it is renamed over the target, and the directory after
// the rename, so that a crash leaves either the old file or the whole new one. This
// program interposes fsync and rename on the file layer linked into it.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file/FileContent.h"
#include "tests/support/FileHelpers.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

std::mutex recordLock;
bool recording = false;
std::vector<std::string> calls;

void Record(std::string call) {
    const std::lock_guard guard(recordLock);
    if (recording) calls.push_back(std::move(call));
}

std::string PathOfDescriptor(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = readlink(link, target, sizeof target);
    return length < 0 ? "?" : std::string(target, static_cast<std::size_t>(length));
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
    static const auto next = Next<int (*)(int)>("fsync");
    Record("fsync " + PathOfDescriptor(fd));
    return next(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    Record(std::string("rename ") + from + " " + to);
    return next(from, to);
}

namespace {

TEST(SyncOrder, NewContentIsFlushedBeforeTheRenameAndTheDirectoryAfterIt) {
    const k4test::TempDir temp;
    const fs::path directory = fs::canonical(temp.path());
    const fs::path target = directory / "settings.cam";
    k4test::WriteBytes(target, "old");
    const auto edit = [](const std::optional<std::string>&) { return std::string("updated"); };
    const struct {
        const char* what;
        std::function<void()> replace;
    } cases[] = {
        {"replace", [&] { platform::ReplaceFileContent(target, "new"); }},
        {"update", [&] { platform::UpdateFileContent(target, edit); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            const std::lock_guard guard(recordLock);
            calls.clear();
            recording = true;
        }
        c.replace();
        const std::lock_guard guard(recordLock);
        recording = false;
        ASSERT_EQ(calls.size(), 3u) << testing::PrintToString(calls);
        const std::string temporary = calls[0].substr(std::string("fsync ").size());
        EXPECT_TRUE(temporary.starts_with((directory / ".settings.cam.tmp-").string())) << calls[0];
        EXPECT_EQ(calls[1], "rename " + temporary + " " + target.string());
        EXPECT_EQ(calls[2], "fsync " + directory.string());
    }
    EXPECT_EQ(k4test::ReadBytes(target), "updated");
}

}  // namespace
