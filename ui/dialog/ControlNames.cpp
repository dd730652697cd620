/*
 * Works out names for dialog controls purely by reading the template's texts, styles and
 * rectangles; nothing here keeps state or changes the template. AccessibleName drives the rest: it
 * tries the control's own text, then the given fallbacks, and last a search by position, first for
 * a label on the row and then for an enclosing group box.
 */
#include "ui/dialog/ControlNames.h"

#include <algorithm>
#include <cctype>

namespace ui {
namespace {

using resources::ControlKind;
using resources::ControlTemplate;

bool Has(const ControlTemplate& control, resources::ControlStyles style) {
    return (control.styles & style) != 0;
}

bool IsList(ControlKind kind) {
    return kind == ControlKind::kDropDownList || kind == ControlKind::kComboBox ||
           kind == ControlKind::kListBox;
}

bool Contains(const resources::DialogRect& outer, const resources::DialogRect& inner) {
    // Across, the whole control must fit; down, only its top edge must lie inside, so a drop-down
    // list whose template height includes its opened rows still counts as inside its box.
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.cx <= outer.x + outer.cx &&
           inner.y < outer.y + outer.cy;
}

std::string Trimmed(std::string text) {
    // The parameter is unsigned because std::isspace is undefined for negative values, which a
    // plain char above 127 can give.
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    const auto first = std::ranges::find_if_not(text, blank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    // In an all-blank text the two searches pass each other, so this test yields an empty string
    // instead of a reversed range.
    return first < last ? std::string(first, last) : std::string();
}

// The smallest group box around a control; nullptr when there is none.
const ControlTemplate* EnclosingGroupBox(std::span<const ControlTemplate> controls,
                                         const ControlTemplate& control) {
    const ControlTemplate* best = nullptr;
    for (const ControlTemplate& box : controls) {
        if (box.kind != ControlKind::kGroupBox || !Contains(box.rect, control.rect)) continue;
        if (best == nullptr || box.rect.cx * box.rect.cy < best->rect.cx * best->rect.cy) {
            best = &box;
        }
    }
    return best;
}

}  // namespace

std::string SpokenText(const ControlTemplate& control) {
    const std::string_view text = control.text;
    if (Has(control, resources::kNoPrefix)) return Trimmed(std::string(text));
    std::string spoken;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skips the marker and keeps what follows: "&Off" gives "Off", "R&&D" gives "R&D". A lone
        // '&' at the very end stays.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        spoken += text[i];
    }
    return Trimmed(std::move(spoken));
}

bool HasMnemonic(const ControlTemplate& control) {
    return !Has(control, resources::kNoPrefix) && control.text.find('&') != std::string_view::npos;
}

const ControlTemplate* NamingControl(std::span<const ControlTemplate> controls,
                                     const ControlTemplate& control) {
    const resources::DialogRect& r = control.rect;
    // A list's height can cover many rows, so only its first 14 units count: with y 20 and cy 80,
    // a label's middle must lie from 20 to 34.
    const int rowHeight = IsList(control.kind) ? std::min(r.cy, 14) : r.cy;
    const ControlTemplate* best = nullptr;
    for (const ControlTemplate& label : controls) {
        if (label.kind != ControlKind::kLabel || label.text.empty()) continue;
        const int middle = label.rect.y + label.rect.cy / 2;
        const int right = label.rect.x + label.rect.cx;
        if (middle < r.y || middle > r.y + rowHeight || right > r.x + 2) continue;
        // The label ending furthest right is the nearest; on a tie the earlier one stays.
        if (best == nullptr || right > best->rect.x + best->rect.cx) best = &label;
    }
    if (best != nullptr) return best;
    return EnclosingGroupBox(controls, control);
}

std::string AccessibleName(const resources::DialogTemplate& dialog, std::size_t index,
                           std::string_view imageDescription) {
    const std::span<const ControlTemplate> controls = dialog.controls;
    const ControlTemplate& control = controls[index];
    std::string name = SpokenText(control);
    if (control.kind == ControlKind::kRadioButton && !name.empty()) {
        const ControlTemplate* group = EnclosingGroupBox(controls, control);
        const std::string groupName = group ? SpokenText(*group) : std::string();
        return groupName.empty() ? name : groupName + ": " + name;
    }
    if (name.empty()) name = std::string(imageDescription);
    if (name.empty()) name = std::string(control.accessibleName);
    if (name.empty()) {
        // An up-down takes its name from whatever names the control just before it in the
        // template.
        const ControlTemplate& named =
            control.kind == ControlKind::kUpDown && index > 0 ? controls[index - 1] : control;
        if (const ControlTemplate* naming = NamingControl(controls, named)) {
            name = SpokenText(*naming);
        }
    }
    return name;
}

}  // namespace ui
