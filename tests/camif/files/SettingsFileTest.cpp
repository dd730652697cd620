// Settings files with the camera offline: the bytes the writer produces, what the
// reader accepts, keeps and rejects, and the hooks it announces.
#include <atomic>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file/FileContent.h"
#include "platform/profile/IniText.h"
#include "tests/camif/files/FilesTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace k4test {
namespace {

using S = CameraSetting;
using Lines = std::vector<std::string>;

// Settings that are not listed stay 0, because the array is value-initialised.
SettingValues Values(std::initializer_list<std::pair<S, int>> pairs) {
    SettingValues values{};
    for (const auto& [setting, value] : pairs)
        values[static_cast<std::size_t>(setting)] = value;
    return values;
}

// The values of tests/data/settings-new.cam.
const SettingValues kFileValues = Values({
    {S::kShutterSpeed, 4},     {S::kTriggerType, 3},     {S::kPartialScan, 2},
    {S::kBinning, 1},          {S::kTriggerPolarity, 1}, {S::kWENPolarity, 0},
    {S::kEENWEN, 1},           {S::kRearPotSelect, 1},   {S::kGamma, 1},
    {S::kAGCLevel, 129},       {S::kWhiteClip, 201},     {S::kBlackLevel, 33},
    {S::kManualGainLevel, 65}, {S::kShutterMode, 1},     {S::kProgrammableExposure, 1000},
    {S::kGainControl, 1},      {S::kHDSynchronous, 1},   {S::kSyncSignalOutput, 0},
    {S::kPixelClockOut, 1},
});
// What the object holds before it reads: different from kFileValues everywhere.
const SettingValues kPreviousValues = Values({
    {S::kShutterSpeed, 9},     {S::kTriggerType, 5},     {S::kPartialScan, 3},
    {S::kBinning, 2},          {S::kTriggerPolarity, 0}, {S::kWENPolarity, 1},
    {S::kEENWEN, 0},           {S::kRearPotSelect, 0},   {S::kGamma, 0},
    {S::kAGCLevel, 11},        {S::kWhiteClip, 22},      {S::kBlackLevel, 44},
    {S::kManualGainLevel, 55}, {S::kShutterMode, 0},     {S::kProgrammableExposure, 66},
    {S::kGainControl, 0},      {S::kHDSynchronous, 0},   {S::kSyncSignalOutput, 1},
    {S::kPixelClockOut, 0},
});

// The hooks a reader that is offline calls, in their order.
const Lines kAnnouncedHooks{
    "OnTriggerTypeChanged",     "OnTriggerPolarityChanged", "OnPartialScanChanged",
    "OnBinningChanged",         "OnWhiteClipChanged",       "OnBlackLevelChanged",
    "OnManualGainLevelChanged", "OnEENWENChanged",          "OnAGCLevelChanged",
    "OnGainControlChanged",     "OnGammaChanged",           "OnProgrammableExposureChanged",
    "OnRearPotSelectChanged",   "OnShutterModeChanged",     "OnWENPolarityChanged",
    "OnShutterSpeedChanged",    "OnHDSynchronousChanged",   "OnSyncSignalOutputChanged",
    "OnPixelClockOutChanged"};

// Collects bare file names in a sorted set, so two listings of a directory compare equal whatever
// order the system returns them in.
std::set<std::string> EntriesOf(const std::filesystem::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

// The search includes the preceding line break and the equals sign, so a key is matched by its
// whole name at the start of a line. A key on the very first line would not be found.
std::string RemoveKeyLine(std::string text, const std::string& key) {
    const std::size_t start = text.find("\n" + key + "=");
    // Throws rather than returning the text unchanged, since a misspelt key would otherwise leave
    // a test reading an unedited file.
    if (start == std::string::npos) throw std::logic_error("no key " + key);
    // Erases from the first character of the key through the line feed and keeps the line break
    // before it. In "\nGamma=1\r\n" the start is 0 and the next line feed is at 9, so nine
    // characters from position 1 go.
    text.erase(start + 1, text.find('\n', start + 1) - start);
    return text;
}

// Each test gets a fresh instance, and with it its own environment and an object with no recorded
// calls. Nothing here connects a camera.
class SettingsFileTest : public ::testing::Test {
protected:
    std::filesystem::path PathOf(const std::string& name) const { return env_.root() / name; }

    IsolatedEnvironment env_;
    RecordingCamIf cam_;
};

// Compares whole files, so key order, spelling, line ends and sections all count. The twenty keys
// are the camera type and the 19 settings.
TEST_F(SettingsFileTest, ANewFileHoldsTheTwentyKeysInWritingOrder) {
    Assign(cam_, kFileValues);
    const auto path = PathOf("new.cam");
    EXPECT_EQ(cam_.WriteSettingsFile(path.string()), 0);
    EXPECT_EQ(ReadBytes(path), ReadBytes(DataFile("settings-new.cam")));
    EXPECT_TRUE(cam_.calls.empty()) << "writing reports nothing";
}

TEST_F(SettingsFileTest, RoundTripRestoresEveryMemberAndAnnouncesEverySetting) {
    // A value of its own for every key, beyond 0/1 where the reader does not check,
    // so that two keys swapped would show.
    const SettingValues written = Values({
        {S::kShutterSpeed, 15},     {S::kTriggerType, 6},      {S::kPartialScan, 3},
        {S::kBinning, 3},           {S::kTriggerPolarity, 11}, {S::kWENPolarity, 12},
        {S::kEENWEN, 13},           {S::kRearPotSelect, 14},   {S::kGamma, 15},
        {S::kAGCLevel, 254},        {S::kWhiteClip, 253},      {S::kBlackLevel, 252},
        {S::kManualGainLevel, 251}, {S::kShutterMode, 16},     {S::kProgrammableExposure, 1023},
        {S::kGainControl, 17},      {S::kHDSynchronous, 18},   {S::kSyncSignalOutput, 19},
        {S::kPixelClockOut, -20},
    });
    Assign(cam_, written);
    const auto path = PathOf("round-trip.cam");
    ASSERT_EQ(cam_.WriteSettingsFile(path.string()), 0);

    // A second object does the reading, so equal members can only have come through the file and
    // not from values already held.
    RecordingCamIf reader;
    EXPECT_EQ(reader.ReadSettingsFile(path.string()), 0);
    EXPECT_EQ(Members(reader), Members(cam_));
    EXPECT_EQ(reader.calls, kAnnouncedHooks);

    // Without this the list would hold the hooks of both reads and could not equal a single round.
    reader.Clear();
    EXPECT_EQ(reader.ReadSettingsFile(path.string()), 0);
    EXPECT_EQ(reader.calls, kAnnouncedHooks) << "announced again, though nothing changed";
}

// One edit of the golden file and what reading it must give.
struct CheckCase {
    std::string what;
    std::string section;
    std::string key;
    std::optional<std::string> value;  // std::nullopt: the key line is removed
    // Either 0 or -11; one rejected key is enough for -11, even though the rest of the file is
    // applied.
    int result;
    std::optional<S> kept;     // the setting that keeps its previous value
    std::optional<S> setting;  // the setting that takes `stored`
    int stored = 0;
};

// Covers the edges of each check: case of option texts, both sides of a range limit, trailing
// letters, a plus sign, missing keys and numbers beyond int. The camera type cases name neither a
// kept nor a stored setting, because all 19 settings are still taken from the file there.
std::vector<CheckCase> CheckCases() {
    std::vector<CheckCase> cases{
        {"camera type in lower case", "Main", "Camera Type", "rm-k4", -11, {}, {}},
        {"camera type missing", "Main", "Camera Type", std::nullopt, -11, {}, {}},
        {"trigger mode in lower case",
         "Shutter",
         "Trigger Mode",
         "normal",
         -11,
         S::kTriggerType,
         {}},
        {"shutter speed not in the table",
         "Shutter",
         "Shutter Speed",
         "1/300",
         -11,
         S::kShutterSpeed,
         {}},
        {"programmable exposure 1023",
         "Shutter",
         "Programmable Exposure",
         "1023",
         0,
         {},
         S::kProgrammableExposure,
         1023},
        {"programmable exposure 1024",
         "Shutter",
         "Programmable Exposure",
         "1024",
         -11,
         S::kProgrammableExposure,
         {}},
        {"programmable exposure -1",
         "Shutter",
         "Programmable Exposure",
         "-1",
         -11,
         S::kProgrammableExposure,
         {}},
        {"black level 255", "Shutter", "Black Level", "255", 0, {}, S::kBlackLevel, 255},
        {"black level 256", "Shutter", "Black Level", "256", -11, S::kBlackLevel, {}},
        {"manual gain level 0", "Shutter", "Manual Gain Level", "0", 0, {}, S::kManualGainLevel, 0},
        {"shutter mode 7: no range", "Shutter", "Shutter Mode", "7", 0, {}, S::kShutterMode, 7},
        {"white clip 100 followed by letters",
         "Shutter",
         "White Clip",
         "100abc",
         0,
         {},
         S::kWhiteClip,
         100},
        {"AGC level with a plus sign", "Shutter", "AGC Level", "+12", 0, {}, S::kAGCLevel, 12},
        {"white clip without digits", "Shutter", "White Clip", "abc", -11, S::kWhiteClip, {}},
        {"white clip missing", "Shutter", "White Clip", std::nullopt, -11, S::kWhiteClip, {}},
        {"gamma missing", "Shutter", "Gamma", std::nullopt, -11, S::kGamma, {}},
        {"pixel clock out -2147483648",
         "Shutter",
         "Pixel Clock Out",
         "-2147483648",
         0,
         {},
         S::kPixelClockOut,
         std::numeric_limits<int>::min()},
    };
    // A number beyond int would wrap to 100 and pass the range check.
    const std::vector<std::pair<std::string, S>> numericKeys{
        {"Trigger Polarity", S::kTriggerPolarity},
        {"Black Level", S::kBlackLevel},
        {"White Clip", S::kWhiteClip},
        {"Manual Gain Level", S::kManualGainLevel},
        {"EEN/WEN", S::kEENWEN},
        {"AGC Level", S::kAGCLevel},
        {"Gain Type", S::kGainControl},
        {"Gamma", S::kGamma},
        {"Programmable Exposure", S::kProgrammableExposure},
        {"Rear Potentiometer Select", S::kRearPotSelect},
        {"Shutter Mode", S::kShutterMode},
        {"WEN Polarity", S::kWENPolarity},
        {"HD Synchronous Accumulation", S::kHDSynchronous},
        {"Sync Signal Output", S::kSyncSignalOutput},
        {"Pixel Clock Out", S::kPixelClockOut},
    };
    // 4294967396 is 2^32 + 100. Keys without a range are included too, since for them no later
    // check would stop a wrapped 100 from being stored.
    for (const auto& [key, setting] : numericKeys) {
        cases.push_back({key + " beyond int", "Shutter", key, "4294967396", -11, setting, {}});
    }
    // The smallest number that no longer fits int, which pins the limit exactly where the larger
    // number above does not.
    cases.push_back({"Black Level one past int",
                     "Shutter",
                     "Black Level",
                     "2147483648",
                     -11,
                     S::kBlackLevel,
                     {}});
    return cases;
}

// Every case starts again from the golden text with a single edit, so a failure points to one key.
// Trace "black level 256": the read returns -11, black level keeps its previous 44, and the other
// 18 settings take the file's values.
TEST_F(SettingsFileTest, EachKeyIsCheckedOnItsOwnAndTheRestIsApplied) {
    const std::string golden = ReadBytes(DataFile("settings-new.cam"));
    for (const CheckCase& check : CheckCases()) {
        SCOPED_TRACE(check.what);
        const std::string text = check.value ? platform::profile::SetIniValue(
                                                   golden, check.section, check.key, *check.value)
                                             : RemoveKeyLine(golden, check.key);
        const auto path = PathOf("edited.cam");
        WriteBytes(path, text);

        // A new reader for each case keeps the recorded hooks and the members of one case out of
        // the next.
        RecordingCamIf reader;
        Assign(reader, kPreviousValues);
        EXPECT_EQ(reader.ReadSettingsFile(path.string()), check.result);

        // Starts from what the unedited file gives, then changes at most one entry: back to the
        // previous value for a rejected key, or to the edited value for an accepted one. Because
        // the two value sets differ in every setting, a kept value cannot be mistaken for one that
        // was read.
        SettingValues expected = kFileValues;
        if (check.kept) {
            const auto index = static_cast<std::size_t>(*check.kept);
            expected[index] = kPreviousValues[index];
        }
        if (check.setting) expected[static_cast<std::size_t>(*check.setting)] = check.stored;
        EXPECT_EQ(Members(reader), MembersHolding(expected));
        EXPECT_EQ(reader.calls, kAnnouncedHooks) << "announced whatever the file held";
    }
}

// With no file, every key is rejected by itself, so all previous values stay, but the hooks still
// run in full. The last check makes sure that reading does not create the file.
TEST_F(SettingsFileTest, AMissingFileChangesNothingAndIsRejected) {
    Assign(cam_, kPreviousValues);
    EXPECT_EQ(cam_.ReadSettingsFile(PathOf("absent.cam").string()), -11);
    EXPECT_EQ(Members(cam_), MembersHolding(kPreviousValues));
    EXPECT_EQ(cam_.calls, kAnnouncedHooks);
    EXPECT_FALSE(std::filesystem::exists(PathOf("absent.cam")));
}

// Writing into an existing file merges the known keys into it instead of starting afresh, and the
// expected file holds the exact bytes of the result. Reading it back shows that the merged values
// are found again by the reader.
TEST_F(SettingsFileTest, WritingKeepsForeignSectionsAndKeysByteForByte) {
    const auto path = PathOf("foreign.cam");
    std::filesystem::copy_file(DataFile("settings-foreign.cam"), path);
    Assign(cam_, kFileValues);
    EXPECT_EQ(cam_.WriteSettingsFile(path.string()), 0);
    EXPECT_EQ(ReadBytes(path), ReadBytes(DataFile("settings-foreign-written.cam")));

    RecordingCamIf reader;
    EXPECT_EQ(reader.ReadSettingsFile(path.string()), 0) << "upper-case section, LF-only lines";
    EXPECT_EQ(Members(reader), MembersHolding(kFileValues));
}

// Provokes three failures at different stages. Each must give -9 and leave neither a changed file
// nor a leftover behind, and no hook may run.
TEST_F(SettingsFileTest, AFailedWriteLeavesTheFileExactlyAsItWas) {
    Assign(cam_, kFileValues);
    {
        SCOPED_TRACE("a missing directory");
        const auto path = PathOf("missing/new.cam");
        EXPECT_EQ(cam_.WriteSettingsFile(path.string()), -9);
        // The writer must not create missing parent directories on its own.
        EXPECT_FALSE(std::filesystem::exists(path.parent_path()));
    }
    {
        SCOPED_TRACE("a directory in place of the file");
        std::filesystem::create_directory(PathOf("folder.cam"));
        EXPECT_EQ(cam_.WriteSettingsFile(PathOf("folder.cam").string()), -9);
        // An empty folder shows that nothing was written inside it while the attempt failed.
        EXPECT_TRUE(std::filesystem::is_empty(PathOf("folder.cam")));
    }
    {
        SCOPED_TRACE("an existing file and a write that fails part way");
        const auto path = PathOf("existing.cam");
        std::filesystem::copy_file(DataFile("settings-foreign.cam"), path);
        // Taken before the limit is set, as the reference for the byte comparison after the failed
        // write.
        const std::string before = ReadBytes(path);
        {
            // Room for the old file, not for the new one with all twenty keys.
            const ScopedFileSizeLimit limit(before.size() + 16);
            EXPECT_EQ(cam_.WriteSettingsFile(path.string()), -9);
        }
        // Read after the inner block has ended, when the size limit no longer applies. Identical
        // bytes show that the old file was not truncated or partly overwritten.
        EXPECT_EQ(ReadBytes(path), before);
        // Looks for the name part of temporary files, which a write that failed half way has to
        // remove again.
        for (const auto& entry : std::filesystem::directory_iterator(env_.root())) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
                << entry.path() << " left behind";
        }
    }
    EXPECT_TRUE(cam_.calls.empty());
}

// Writers replace the file between two complete versions while it is read: every
// read must take all its values from one of them.
TEST_F(SettingsFileTest, AReadTakesEveryValueFromOneVersionOfTheFile) {
    const auto path = PathOf("shared.cam");
    std::string versions[2];
    // The object under test produces both versions, which are valid and differ only in the four
    // levels: all 10 or all 200. The second one is still on disk after the loop, so the first read
    // finds a file even before the writer thread starts.
    for (const int level : {10, 200}) {
        SettingValues values = kFileValues;
        for (const S setting : {S::kBlackLevel, S::kWhiteClip, S::kAGCLevel, S::kManualGainLevel})
            values[static_cast<std::size_t>(setting)] = level;
        Assign(cam_, values);
        ASSERT_EQ(cam_.WriteSettingsFile(path.string()), 0);
        versions[level == 10 ? 0 : 1] = ReadBytes(path);
    }
    // Written here and read by the writer thread, so it has to be atomic; a plain bool would be a
    // data race.
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // Even rounds install the version with 10, odd rounds the one with 200, without pause, so
        // that replacements fall between and during the reads.
        for (std::size_t i = 0; !stop; ++i)
            platform::ReplaceFileContent(path, versions[i % 2]);
    });
    for (int read = 0; read < 300; ++read) {
        RecordingCamIf reader;
        ASSERT_EQ(reader.ReadSettingsFile(path.string()), 0);
        // The four levels serve as a mark of the version: a read that looked at the file more than
        // once could return a mix such as 10, 200, 200, 200.
        const std::vector<int> levels{reader.BlackLevel, reader.WhiteClip, reader.AGCLevel,
                                      reader.ManualGainLevel};
        // Compares with four copies of the first level, so either version is accepted but not a
        // mixture.
        ASSERT_EQ(levels, std::vector<int>(4, levels.front())) << "read " << read;
    }
    // The thread uses the path, the versions and the flag by reference, so it must be told to stop
    // and be joined before these go out of scope.
    stop = true;
    writer.join();
}

// Settings files are about 400 bytes; a huge one (here sparse) costs nothing and is
// left as it is.
TEST_F(SettingsFileTest, AFileBeyondTheSizeLimitIsRefusedAndLeftAlone) {
    const auto path = PathOf("huge.cam");
    std::filesystem::copy_file(DataFile("settings-new.cam"), path);
    // 2^30 bytes, or 1 GiB. The file begins with valid settings and is only extended, so a reader
    // that looked at just its start would accept it.
    constexpr std::uintmax_t kHuge = std::uintmax_t{1} << 30;
    std::filesystem::resize_file(path, kHuge);
    Assign(cam_, kPreviousValues);
    EXPECT_EQ(cam_.ReadSettingsFile(path.string()), -11);
    EXPECT_EQ(Members(cam_), MembersHolding(kPreviousValues));
    // Writing has to read the existing file to keep its other content, so the limit refuses the
    // write too. The size check below shows that the file was not replaced by a small one.
    EXPECT_EQ(cam_.WriteSettingsFile(path.string()), -9);
    EXPECT_EQ(std::filesystem::file_size(path), kHuge);
    // The refused write must not leave its lock file, named after the settings file with a leading
    // dot, in the directory.
    EXPECT_EQ(EntriesOf(env_.root()).count(".huge.cam.lock"), 0u);
}

// The system would cut the name at the NUL byte and use another file.
TEST_F(SettingsFileTest, ANameWithANulByteIsRefusedBothWays) {
    // This is the name the path would be cut to, and it holds valid settings: a read that ignored
    // the rest of the name would return 0 and change the members.
    std::filesystem::copy_file(DataFile("settings-new.cam"), PathOf("ab"));
    const std::set<std::string> before = EntriesOf(env_.root());
    Assign(cam_, kPreviousValues);
    // The length of 7 is passed explicitly because a string built from the literal alone would end
    // at the NUL byte and be empty.
    EXPECT_EQ(cam_.ReadSettingsFile(PathOf("ab").string() + std::string("\0cd.cam", 7)), -11);
    EXPECT_EQ(Members(cam_), MembersHolding(kPreviousValues));
    EXPECT_EQ(cam_.WriteSettingsFile(PathOf("xy").string() + std::string("\0zw.cam", 7)), -9);
    // A write cut at the NUL byte would have created "xy", so an unchanged listing shows that no
    // file was made under the shortened name.
    EXPECT_EQ(EntriesOf(env_.root()), before);
}

}  // namespace
}  // namespace k4test
