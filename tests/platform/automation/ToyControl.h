// A small control on the binding for the tests: properties of each type, methods with
// out-parameters, a method that fails in each way, and a toy event interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/ControlBase.h"

namespace toy {

using automation::DispId;

namespace dispid {
inline constexpr DispId kLevel = 1;    // VT_I2, 0..255
inline constexpr DispId kCount = 2;    // VT_I4
inline constexpr DispId kEnabled = 3;  // VT_BOOL
inline constexpr DispId kColor = 4;    // VT_BSTR, one of kColors
inline constexpr DispId kGetRange = 10;
inline constexpr DispId kGetColorName = 11;
inline constexpr DispId kCombine = 12;
inline constexpr DispId kFail = 13;
inline constexpr DispId kNotify = 14;
inline constexpr DispId kAboutBox = automation::kDispidAboutBox;
}  // namespace dispid

namespace event {
inline constexpr DispId kLevelChanged = 1;
inline constexpr DispId kColorChanged = 2;
inline constexpr DispId kPinged = 3;
}  // namespace event

// Modes of Fail: how its handler leaves.
enum FailMode : std::int16_t { kAutomationError = 0, kStdException = 1, kOtherException = 2 };

inline constexpr std::string_view kModuleName = "Toy";
inline constexpr std::string_view kColors[] = {"Red", "Green", "Blue"};

extern const automation::ControlDescription kToyControl;

class ToyControl : public automation::ControlBase {
public:
    // `description` may differ from kToyControl in what the bindings do not see, to
    // show the checks of ControlBase.
    explicit ToyControl(automation::PromptService& prompts,
                        const automation::ControlDescription& description = kToyControl);

    std::int16_t level = 0;
    std::int32_t count = 0;
    bool enabled = false;
    std::string color = "Red";
    int aboutBoxCalls = 0;

private:
    using I2Out = automation::OutParam<std::int16_t>;
    using TextOut = automation::OutParam<std::string>;

    static std::vector<automation::Binding> Bindings(ToyControl& self);

    std::int16_t GetLevel() const { return level; }
    void SetLevel(std::int16_t value);
    void SetColor(const std::string& value);
    std::int16_t GetRange(I2Out& min, I2Out& max);
    std::int16_t GetColorName(std::int16_t index, TextOut& name);
    void Fail(std::int16_t mode, TextOut& detail);
};

}  // namespace toy
