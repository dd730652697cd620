// A Camera Control page model on fake controls, attached to a real control in an
// isolated environment, as the control's tool window attaches its page.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/profile/PrivateProfile.h"
#include "tests/control/ControlFixture.h"
#include "tests/ui/camera_control/FakePageControls.h"
#include "ui/pages/camera_control/CameraControlPageModel.h"

namespace k4test {

namespace id = ui::camera_control::id;
using ProfileEntries = std::vector<std::pair<std::string_view, std::string_view>>;

// Section "Shutter" of the profile holds `entries` when the page is created.
inline void Remember(const ProfileEntries& entries) {
    for (const auto& [key, value] : entries)
        ASSERT_TRUE(platform::profile::WriteProfileString("Shutter", key, value));
}
inline std::string Remembered(std::string_view key) {
    return platform::profile::GetProfileString("Shutter", key, "<missing>");
}

class CameraControlPageModelTest : public ControlTest {
protected:
    ~CameraControlPageModelTest() override { control_.AttachPages({}); }

    // Makes the page's window: the model initialises on the controls, the control
    // calls its updates from then on. The events of the initialisation are kept.
    void CreatePage(bool visible = false) {
        controls_.AttachModel(model_);
        control_.AttachPages({&model_});
        model_.Initialize(visible);
    }

    int Selected(int list) const { return controls_.SelectedRow(list); }
    bool Enabled(int id) const { return controls_[id].enabled; }
    bool Visible(int id) const { return controls_[id].visible; }
    bool Checked(int id) const { return controls_[id].checked; }
    const std::string& Text(int field) const { return controls_[field].text; }

    FakePageControls controls_;
    ui::camera_control::CameraControlPageModel model_{controls_,
                                                      ui::OwnerControl(control_, prompts_)};
};

// The sixteen rows of the shutter speed list in full frame without binning, trigger
// mode Normal.
inline const std::vector<std::string> kShutterRows{
    "OFF              |     OFF",  "1/30             |     1/21", "1/60             |     1/42",
    "1/100           |     1/70",  "1/250           |     1/175", "1/500           |     1/349",
    "1/1000         |     1/698",  "1/2000         |     1/1397", "1/4000         |     1/2794",
    "1/8000         |     1/5587", "1/20000       |     1/13968", "1/40000       |     1/27937",
    "1/80000       |     1/55873", "1/120000     |     1/83810",  "1/160000     |     1/111746",
    "1/200000     |     1/139680",
};
inline const std::string kEdgeTimingRow10 = "1/12000       |     1/8381";

}  // namespace k4test
