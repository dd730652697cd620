// The state file: its text keeps every stored value, a malformed file is refused with
// the line named, and saving replaces the file whole.
#include "sim/StateFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

namespace k4sim {
namespace {

// Checks that the stored state survives the way to text and back, that malformed text is refused,
// and that the file functions keep these promises on disk. The sample state built here differs
// from a default one in three areas, the power-up area and the user ID. The tests use it both as
// the value to keep and as the defaults to fall back on.
StoredState SampleState() {
    StoredState state;
    state.areas[0].Set(VEKK4_CMD_SHUTTER_SPEED, 15);
    state.areas[1].Set(VEKK4_CMD_PROGRAMMABLE_EXPOSURE, 1023);
    state.areas[3].Set(VEKK4_CMD_BINNING, 3);
    state.powerUpArea = 3;
    // Leading, doubled and trailing spaces would be lost if the text were trimmed or split at
    // blanks.
    state.userId = " two  spaces ";
    return state;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), {}};
}

TEST(StateFileText, KeepsEveryStoredValue) {
    const StoredState state = SampleState();
    EXPECT_EQ(ParseStoredState(FormatStoredState(state), StoredState{}), state);

    // The roles are swapped: the sample now serves as the defaults, so an item left out of the
    // text would show up with the sample's value.
    EXPECT_EQ(ParseStoredState(FormatStoredState(StoredState{}), SampleState()), StoredState{})
        << "an empty user ID and factory values are written too, not left to the defaults";
}

TEST(StateFileText, ItemsMissingFromTheFileKeepTheirDefaults) {
    // Also shows what a hand-written file may contain: a comment ahead of the header, blank lines
    // and CR LF line ends.
    const StoredState parsed = ParseStoredState(
        "# written by hand\r\nk4sim-state 1\r\n\r\narea 2 SU=7\r\n", SampleState());
    StoredState expected = SampleState();
    expected.areas[2].Set(VEKK4_CMD_BLACK_LEVEL, 7);
    EXPECT_EQ(parsed, expected);
}

TEST(StateFileText, RefusesMalformedTextNamingTheLine) {
    const struct {
        const char* text;
        const char* where;
    } cases[] = {
        {"", "empty"},
        {"power-up-area 1\n", "line 1"},
        {"k4sim-state 2\n", "line 1"},
        {"k4sim-state 1\npower-up-area 4\n", "line 2"},
        {"k4sim-state 1\n\npower-up-area x\n", "line 3"},
        {"k4sim-state 1\narea 4 SH=1\n", "line 2"},
        {"k4sim-state 1\narea 1 SH=16\n", "line 2"},
        {"k4sim-state 1\narea 1 SH\n", "line 2"},
        {"k4sim-state 1\narea 1 XX=1\n", "line 2"},
        {"k4sim-state 1\ncolour blue\n", "line 2"},
        {"k4sim-state 1\nuser-id a\rb\n", "line 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ParseStoredState(c.text, StoredState{});
            // Reached only if nothing was thrown. EXPECT_THROW would not give access to the
            // message checked below.
            ADD_FAILURE() << "accepted";
        } catch (const StateFileError& fault) {
            EXPECT_NE(std::string(fault.what()).find(c.where), std::string::npos) << fault.what();
        }
    }
}

TEST(StateFile, SavesWholeAndLoadsBack) {
    k4test::TempDir dir;
    const auto file = dir.path() / "camera.state";
    EXPECT_EQ(LoadStateFile(file, StoredState{}), std::nullopt) << "a missing file is no error";

    SaveStateFile(file, StoredState{});
    // The second save goes over an existing file, and the load must return the sample with nothing
    // left of the first state.
    SaveStateFile(file, SampleState());
    EXPECT_EQ(LoadStateFile(file, StoredState{}), SampleState());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left beside it";
}

TEST(StateFile, ReportsWhatCannotBeReadOrWritten) {
    k4test::TempDir dir;
    EXPECT_THROW(SaveStateFile(dir.path() / "missing" / "camera.state", StoredState{}),
                 StateFileError);
    EXPECT_THROW(LoadStateFile(dir.path(), StoredState{}), StateFileError) << "a directory";

    const auto foreign = dir.path() / "notes.txt";
    std::ofstream(foreign) << "not a state file\n";
    try {
        LoadStateFile(foreign, StoredState{});
        ADD_FAILURE() << "accepted";
    } catch (const StateFileError& fault) {
        // The message must name the file, as the caller may not know which path failed.
        EXPECT_NE(std::string(fault.what()).find(foreign.string()), std::string::npos);
    }
    EXPECT_EQ(ReadFile(foreign), "not a state file\n");
}

}  // namespace
}  // namespace k4sim
