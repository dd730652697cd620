// The file layer's Win32 implementation under wine: atomic replacement and locking
// with several processes at once, the clean-up of what killed writers left, and the
// refusals.
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/file/FileContent.h"
#include "platform/file/FileError.h"
#include "platform/profile/PrivateProfile.h"
#include "tests/windows/CounterFile.h"

namespace {

namespace fs = std::filesystem;

fs::path ProgramDirectory() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(std::wstring(path, length)).parent_path();
}

// A worker process (file_layer_worker.exe beside this program), started at once.
class Worker {
public:
    Worker(const std::string& mode, const fs::path& file, int count) {
        std::wstring command = L"\"" + (ProgramDirectory() / L"file_layer_worker.exe").wstring() +
                               L"\" " + std::wstring(mode.begin(), mode.end()) + L" \"" +
                               file.wstring() + L"\" " + std::to_wstring(count);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &process_) != 0;
        if (started_) CloseHandle(process_.hThread);
    }
    ~Worker() {
        if (started_) CloseHandle(process_.hProcess);
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // The exit status once it has ended; -1 when it never started.
    int Wait() {
        if (!started_) return -1;
        WaitForSingleObject(process_.hProcess, INFINITE);
        DWORD status = 0;
        GetExitCodeProcess(process_.hProcess, &status);
        return static_cast<int>(status);
    }
    DWORD Pid() const { return process_.dwProcessId; }

private:
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

class WineFileLayer : public testing::Test {
protected:
    void SetUp() override {
        directory_ = fs::temp_directory_path() /
                     ("k4files-" + std::to_string(GetCurrentProcessId()) + "-" +
                      testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory_);
        fs::create_directories(directory_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }

    std::vector<std::string> Temporaries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory_)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".tmp-") != std::string::npos) names.push_back(name);
        }
        return names;
    }

    fs::path directory_;
};

TEST_F(WineFileLayer, TwoProcessesUpdatingOneFileLoseNoUpdateAndReadersSeeWholeFiles) {
    const fs::path file = directory_ / "counter.txt";
    constexpr int kUpdates = 60;
    Worker first("update", file, kUpdates);
    Worker second("update", file, kUpdates);
    Worker reader("read", file, 4 * kUpdates);
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_EQ(reader.Wait(), 0);
    const std::optional<std::string> content = platform::ReadFileContent(file);
    ASSERT_TRUE(content);
    EXPECT_EQ(k4wine::ParseCounter(*content), 2 * kUpdates);
    EXPECT_TRUE(Temporaries().empty());
}

// A writer killed between creating and renaming its temporary file leaves it behind;
// the next replacement removes it once its process has ended, never one of a writer
// that still runs.
TEST_F(WineFileLayer, AReplacementRemovesTheTemporariesOfEndedWritersOnly) {
    const fs::path file = directory_ / "settings.ini";
    Worker ended("read", file, 1);
    ASSERT_EQ(ended.Wait(), 0);
    const std::string orphan = ".settings.ini.tmp-" + std::to_string(ended.Pid()) + "-0-1";
    const std::string running =
        ".settings.ini.tmp-" + std::to_string(GetCurrentProcessId()) + "-9-1";
    for (const std::string& name : {orphan, running})
        std::ofstream(directory_ / name) << "half";

    platform::ReplaceFileContent(file, "[Main]\r\n");
    EXPECT_EQ(Temporaries(), std::vector<std::string>{running});
    EXPECT_EQ(platform::ReadFileContent(file), "[Main]\r\n");
}

// A reader waits only briefly for a lock that another keeps. A shared lock lets it read;
// past an exclusive one the read fails (EACCES) where locks are mandatory, as on
// Windows, and succeeds where they are not, as under wine: either way it ends.
TEST_F(WineFileLayer, AReaderDoesNotWaitForALockKeptByAnother) {
    const fs::path file = directory_ / "kept.ini";
    std::ofstream(file, std::ios::binary) << "[Main]\r\n";
    const struct {
        const char* what;
        DWORD lockFlags;
        bool mayBeRefused;
    } cases[] = {
        {"kept shared", 0, false},
        {"kept exclusively", LOCKFILE_EXCLUSIVE_LOCK, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HANDLE holder = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        OVERLAPPED whole{};
        ASSERT_TRUE(LockFileEx(holder, c.lockFlags, 0, MAXDWORD, MAXDWORD, &whole));
        auto read = std::async(std::launch::async, [&] { return platform::ReadFileContent(file); });
        const bool ended = read.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        CloseHandle(holder);  // also lets a reader that waits for ever go on
        ASSERT_TRUE(ended) << "the reader waited for the lock";
        try {
            EXPECT_EQ(read.get(), std::optional<std::string>("[Main]\r\n"));
        } catch (const platform::FileError& error) {
            EXPECT_TRUE(c.mayBeRefused) << error.what();
            EXPECT_EQ(error.errorNumber(), EACCES) << error.what();
        }
    }
}

// A program that keeps the file open without FILE_SHARE_DELETE refuses the rename; the
// file, still writable, is then rewritten in place.
TEST_F(WineFileLayer, AReplacementRefusedTheRenameRewritesTheFileInPlace) {
    const fs::path file = directory_ / "held.ini";
    std::ofstream(file, std::ios::binary) << "[Old]\r\n";
    const HANDLE holder =
        CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_NO_THROW(platform::ReplaceFileContent(file, "[New]\r\n"));
    CloseHandle(holder);
    EXPECT_EQ(platform::ReadFileContent(file), "[New]\r\n");
    EXPECT_TRUE(Temporaries().empty());
}

TEST_F(WineFileLayer, RefusesWhatCannotBeAFileOfThisLayer) {
    fs::create_directories(directory_ / "folder");
    std::ofstream(directory_ / "big.ini") << std::string(platform::kMaxFileContentBytes + 1, 'x');
    const fs::path readOnly = directory_ / "read-only.ini";
    std::ofstream(readOnly) << "kept";
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);

    const struct {
        const char* what;
        fs::path path;
        bool read;
        int errorNumber;
    } cases[] = {
        {"a directory (read)", directory_ / "folder", true, EISDIR},
        {"a directory (write)", directory_ / "folder", false, EISDIR},
        {"more than 1 MiB", directory_ / "big.ini", true, EFBIG},
        {"a read-only file", readOnly, false, EACCES},
        {"a device", "NUL", true, EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            if (c.read) {
                platform::ReadFileContent(c.path);
            } else {
                platform::ReplaceFileContent(c.path, "new");
            }
            ADD_FAILURE() << "no FileError";
        } catch (const platform::FileError& error) {
            EXPECT_EQ(error.errorNumber(), c.errorNumber) << error.what();
        }
    }
    EXPECT_EQ(platform::ReadFileContent(readOnly), "kept");
    EXPECT_EQ(platform::ReadFileContent(directory_ / "missing.ini"), std::nullopt);
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(Temporaries().empty());
}

}  // namespace
