// The About page's pure rules: the user ID text to save, the user ID controls by mode
// and firmware, the help documents of a directory, the addresses the link opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"
#include "ui/pages/about/AboutRules.h"

namespace {

using namespace ui::about;

// Only the front is trimmed: "  AB  " gives "AB  " with both trailing spaces. When nothing but
// white space was typed the result is nullopt, not an empty string.
TEST(AboutRulesTest, UserIdToSaveDropsLeadingWhiteSpaceOnly) {
    const std::pair<std::string, std::optional<std::string>> kCases[] = {
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"\t \r\n", std::nullopt},
        {"  AB  ", "AB  "},
        {"\tX", "X"},
        {"K4 line 3", "K4 line 3"},
        {"1234567890123456", "1234567890123456"},
    };
    for (const auto& [typed, sent] : kCases) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(UserIdToSave(typed), sent);
    }
}

TEST(AboutRulesTest, UserIdControlsByModeAndFirmware) {
    struct Case {
        UserIdMode mode;
        int firmware;
        bool startSave;  // state of "Save User ID" before the rules
        UserIdControls expected;
    };
    // 130 and 131 stand on either side of the firmware limit. The old-firmware rows start with
    // Save enabled, so they pass only if the rules clear it.
    const Case kCases[] = {
        // Firmware that knows the user ID: both modes offered; Save in edit mode, and
        // in protect mode as it was.
        {UserIdMode::kEdit, 131, false, {false, true, true, true, true}},
        {UserIdMode::kProtect, 131, false, {true, true, false, true, true}},
        {UserIdMode::kProtect, 200, true, {true, true, true, true, true}},
        // Older firmware: nothing can be changed.
        {UserIdMode::kEdit, 130, true, {false, true, false, false, false}},
        {UserIdMode::kProtect, 0, true, {true, true, false, false, false}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + "/" + std::to_string(c.firmware));
        UserIdControls controls;
        ApplyUserIdMode(controls, c.mode);
        // Set after ApplyUserIdMode and before ApplyFirmwareRules, so the firmware rules meet a
        // known Save state. In protect mode at 131 false must stay false, and at 200 true must
        // stay true.
        controls.saveEnabled = c.startSave;
        ApplyFirmwareRules(controls, c.mode, c.firmware);
        EXPECT_EQ(controls.fieldReadOnly, c.expected.fieldReadOnly);
        EXPECT_EQ(controls.saveEnabled, c.expected.saveEnabled);
        EXPECT_EQ(controls.protectEnabled, c.expected.protectEnabled);
        EXPECT_EQ(controls.editEnabled, c.expected.editEnabled);
        // Checked for each row: a read-only field still counts as enabled.
        EXPECT_TRUE(controls.fieldEnabled);
    }
}

TEST(AboutRulesTest, HelpDocumentsAreTheOrdinaryPdfFilesSortedWithoutCase) {
    k4test::TempDir dir;
    for (const char* name : {"b.pdf", "A.PDF", "c.txt", "manual.pdf.txt", "Z.Pdf"}) {
        std::ofstream(dir.path() / name) << "%PDF";
    }
    // Both names end in .pdf, but one is a directory and the other a link whose target does not
    // exist, so neither may be listed.
    std::filesystem::create_directory(dir.path() / "folder.pdf");
    std::filesystem::create_symlink(dir.path() / "missing", dir.path() / "dangling.pdf");
    // A plain byte order would put "Z.Pdf" before "b.pdf", because capitals sort first.
    EXPECT_EQ(ListHelpDocuments(dir.path()), (std::vector<std::string>{"A.PDF", "b.pdf", "Z.Pdf"}));

    // An empty directory and a path that does not exist both give an empty list.
    EXPECT_TRUE(ListHelpDocuments(dir.path() / "folder.pdf").empty());
    EXPECT_TRUE(ListHelpDocuments(dir.path() / "nowhere").empty());
}

TEST(AboutRulesTest, LinkOpensOnlyHttpAndHttpsAddressesWithAHost) {
    // The scheme is required and matched without regard to case. The host must not be empty or
    // begin with a dash, and a space or line break refuses the address even at its very end.
    const std::pair<const char*, bool> kCases[] = {
        {"https://www.example.com/", true},
        {"http://www.example.com", true},
        {"HTTPS://www.example.com/rm-k4?x=1", true},
        {"www.example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://-oProxyCommand=x", false},
        {"https://www.example.com/a b", false},
        {"https://www.example.com/\n", false},
        {"", false},
    };
    for (const auto& [address, openable] : kCases) {
        EXPECT_EQ(IsOpenableWebAddress(address), openable) << address;
    }
}

}  // namespace
