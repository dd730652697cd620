// Which tables of the control's windows part the module accepts: only those of a part
// of its own build, whose layers beneath share its headers.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "module/UserInterfacePart.h"

namespace {

using xvekk4::UserInterfacePartEntries;

TEST(UserInterfacePart, OnlyAPartOfThisBuildIsAccepted) {
    // Begins with this build's full text and is one character longer, so a comparison of prefixes
    // would wrongly accept it.
    const std::string otherBuild = std::string(xvekk4::kUserInterfacePartBuild) + "0";
    // Each refused row departs from the accepted first row in one field, which ties the refusal to
    // that field.
    const struct {
        const char* name;
        std::uint32_t layout;
        const char* build;
        bool accepted;
    } cases[] = {
        {"this build", xvekk4::kUserInterfacePartLayout, xvekk4::kUserInterfacePartBuild, true},
        {"another build", xvekk4::kUserInterfacePartLayout, otherBuild.c_str(), false},
        {"no build", xvekk4::kUserInterfacePartLayout, nullptr, false},
        {"a table of another layout", 0x4B550100u ^ 2048u, xvekk4::kUserInterfacePartBuild, false},
    };
    for (const auto& [name, layout, build, accepted] : cases) {
        SCOPED_TRACE(name);
        // The entry pointers are null even in the accepted row: the check looks at layout and
        // build alone, so acceptance does not promise that an entry can be called.
        const UserInterfacePartEntries entries{.layout = layout,
                                               .build = build,
                                               .attach = nullptr,
                                               .createControlWindow = nullptr,
                                               .createApplication = nullptr};
        EXPECT_EQ(xvekk4::IsPartOfThisBuild(&entries), accepted);
    }
    // A missing table is refused without being read.
    EXPECT_FALSE(xvekk4::IsPartOfThisBuild(nullptr));
}

}  // namespace
