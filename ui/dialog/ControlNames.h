// What a screen reader hears for the controls of a dialog template, worked out from
// the template alone: the spoken form of a control's text, the label or group box
// that names a control without text of its own, and the accessible name of each
// control. Qt-free; the dialog builder hands the names to the widgets.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "resources/DialogTemplates.h"

namespace ui {

// The text a reader hears: mnemonic markers removed ("&&" stays one '&'), blanks at
// the ends dropped.
std::string SpokenText(const resources::ControlTemplate& control);

// Whether the control's text marks a mnemonic with '&'.
bool HasMnemonic(const resources::ControlTemplate& control);

// The label on the same row to the left of a control, else the smallest group box
// around it; nullptr when there is neither.
const resources::ControlTemplate* NamingControl(
    std::span<const resources::ControlTemplate> controls,
    const resources::ControlTemplate& control);

// The accessible name of control `index` of `dialog`, which shows an image described
// as `imageDescription` (empty for none). A radio button says its group first
// ("Pixel Clock Out: Off"), since its own text ("Off") does not tell which; other
// controls with a text are named by it. A control without text is named by its
// image's description, else the template's own name for it, else its naming control;
// an up-down is named as the field it belongs to.
std::string AccessibleName(const resources::DialogTemplate& dialog, std::size_t index,
                           std::string_view imageDescription = {});

}  // namespace ui
