// What a screen reader hears for a template's controls, from the template alone.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "resources/DialogTemplates.h"
#include "ui/dialog/ControlNames.h"

namespace {

using resources::ControlKind;
using resources::ControlTemplate;

constexpr ControlTemplate Make(int id, ControlKind kind, std::string_view text,
                               resources::DialogRect rect,
                               resources::ControlStyles styles = resources::kNoStyle,
                               std::string_view accessibleName = {}) {
    return {id, kind, text, rect, styles, 0, accessibleName};
}
constexpr int kNone = resources::kNoControlId;

// A small page: two radio buttons in a group box nested in a larger one, one outside
// any box, a labelled field with its up-down, a field in a group box, an icon, a list
// with a name of its own, and two labels with markers.
constexpr ControlTemplate kControls[] = {
    Make(kNone, ControlKind::kGroupBox, "Settings", {0, 0, 200, 100}),
    Make(kNone, ControlKind::kGroupBox, "Pixel Clock &Out ", {5, 5, 90, 30}),
    Make(1, ControlKind::kRadioButton, "O&ff", {10, 15, 25, 10}),
    Make(2, ControlKind::kRadioButton, "On", {50, 15, 25, 10}),
    Make(3, ControlKind::kRadioButton, "Outside", {300, 0, 40, 10}),
    Make(kNone, ControlKind::kLabel, "Black &Level", {5, 50, 40, 8}),
    Make(4, ControlKind::kEdit, "", {50, 47, 30, 14}),
    Make(5, ControlKind::kUpDown, "", {80, 47, 11, 14}),
    Make(6, ControlKind::kEdit, "", {110, 70, 30, 14}),
    Make(7, ControlKind::kIcon, "", {150, 10, 20, 20}),
    Make(8, ControlKind::kDropDownList, "", {300, 150, 40, 60}, resources::kNoStyle, "Ports"),
    Make(kNone, ControlKind::kLabel, "A && B", {300, 200, 40, 8}),
    Make(kNone, ControlKind::kLabel, "&Literal", {300, 220, 40, 8}, resources::kNoPrefix),
};
constexpr resources::DialogTemplate kPage{1, 400, 300, "", resources::kNoStyle, kControls};

std::size_t IndexOf(int id) {
    for (std::size_t i = 0; i < std::size(kControls); ++i) {
        if (kControls[i].id == id) return i;
    }
    return std::size(kControls);
}

TEST(ControlNames, SpokenTextDropsMnemonicMarkersAndOuterBlanks) {
    EXPECT_EQ(ui::SpokenText(kControls[1]), "Pixel Clock Out");
    EXPECT_EQ(ui::SpokenText(kControls[11]), "A & B");
    EXPECT_EQ(ui::SpokenText(kControls[12]), "&Literal");
    EXPECT_TRUE(ui::HasMnemonic(kControls[5]));
    EXPECT_FALSE(ui::HasMnemonic(kControls[12]));
}

TEST(ControlNames, AControlIsNamedByItsLabelElseItsGroupBox) {
    EXPECT_EQ(ui::NamingControl(kControls, kControls[IndexOf(4)]), &kControls[5]);
    EXPECT_EQ(ui::NamingControl(kControls, kControls[IndexOf(6)]), &kControls[0]);
    EXPECT_EQ(ui::NamingControl(kControls, kControls[IndexOf(8)]), nullptr);
}

TEST(ControlNames, AccessibleNames) {
    const struct {
        int id;
        const char* imageDescription;
        const char* name;
    } cases[] = {
        // A radio button says its innermost group, then its own text.
        {1, "", "Pixel Clock Out: Off"},
        {2, "", "Pixel Clock Out: On"},
        {3, "", "Outside"},
        // Fields by their label or group box; an up-down as its field.
        {4, "", "Black Level"},
        {5, "", "Black Level"},
        {6, "", "Settings"},
        // An image by its description; else the template's own name.
        {7, "On-line", "On-line"},
        {8, "", "Ports"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ui::AccessibleName(kPage, IndexOf(c.id), c.imageDescription), c.name);
    }
}

}  // namespace
