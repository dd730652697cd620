// The controls of the Camera Control page in memory, with the habits of the dialog's
// real controls that the page model relies on: an up-down control rewrites its field, whose
// text-changed action runs at once; clearing a list drops its selection. The
// operator's input (Click, Choose, Type, Step) runs the page's actions as the widgets
// would.
#pragma once

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/pages/camera_control/CameraControlPageModel.h"
#include "ui/pages/camera_control/PageControls.h"

namespace k4test {

namespace cc = ui::camera_control;

// Keeps each control as a plain record in controls_. The operator's methods change a record and
// then call the model's action; the model answers through the PageControls methods, which change
// records again, often before the first call has returned. Tests read the outcome through
// operator[], Rows() and Moves().
class FakePageControls final : public cc::PageControls {
public:
    struct Control {
        bool enabled = true;
        bool visible = true;
        bool checked = false;
        // A row that is not selectable still counts as a row, so the indexes of the rows after it
        // do not shift.
        std::vector<std::pair<std::string, bool>> rows;  // text, selectable
        // -1 means that no row is selected, as after ClearList().
        int selected = -1;
        std::string text;
        int min = 0;
        int max = 100;
        int position = 0;
        int bitmap = 0;
    };

    // Makes a record for every control of the page. The other methods look records up with at(),
    // which throws for an id not made here, so a new control has to be added here or to one of the
    // two tables below.
    FakePageControls() {
        for (const auto& [first, second] : kRadioPairs) {
            // Indexing a map creates the missing entry, so the bare expression is enough to make
            // the control.
            controls_[first];
            controls_[second];
        }
        for (const int list : {cc::id::kShutterSpeedList, cc::id::kPartialScanList,
                               cc::id::kTriggerModeList, cc::id::kBinningList})
            controls_[list];
        controls_[cc::id::kExposureTimeField];
        controls_[cc::id::kStatusBar];
        // An up-down control writes its position into its field when it is made.
        // (Appended: GCC 12 misreads assigning the literal as an overlapping copy.)
        for (const auto& [field, upDown] : kBuddies) {
            controls_[field].text.push_back('0');
            controls_[upDown];
        }
    }

    // The model is not owned and has to outlive its use here. Attach it before Click(), Choose(),
    // Type() or ClearField(), which call it without testing for null.
    void AttachModel(cc::CameraControlPageModel& model) { model_ = &model; }

    const Control& operator[](int id) const { return controls_.at(id); }
    std::vector<std::string> Rows(int list) const {
        std::vector<std::string> texts;
        for (const auto& row : controls_.at(list).rows)
            texts.push_back(row.first);
        return texts;
    }

    // ---- The operator.
    void Click(int button) {
        if (!controls_.at(button).enabled) return;
        const int partner = PartnerOf(button);
        // Both buttons of the pair are updated before the model is called, so its action already
        // reads the new choice through RadioGroupIndex().
        controls_.at(partner).checked = false;
        controls_.at(button).checked = true;
        model_->OnButtonClicked(button);
    }
    void Choose(int list, int row) {
        Control& control = controls_.at(list);
        // A disabled list or an empty row ignores the operator. A row number outside the list is a
        // mistake in the test and throws.
        if (!control.enabled || !control.rows.at(static_cast<std::size_t>(row)).second) return;
        control.selected = row;
        model_->OnListSelectionChanged(list);
    }
    // Appends to the text already there and runs the action after each character, as real typing
    // does: "42" in an empty field gives "4" and then "42". Use ClearField() first to replace the
    // content.
    void Type(int field, std::string_view text) {
        if (!controls_.at(field).enabled) return;
        for (const char c : text) {
            controls_.at(field).text.push_back(c);
            model_->OnFieldTextChanged(field);
        }
    }
    void ClearField(int field) {
        controls_.at(field).text.clear();
        model_->OnFieldTextChanged(field);
    }
    // An arrow of an up-down control: one step within its range.
    void Step(int upDown, int delta) {
        if (!controls_.at(upDown).enabled) return;
        // The position is read from the field first, so a step starts from a number just typed: 42
        // in the field and a step of +1 give 43. At the end of the range the value stays, but the
        // field is still rewritten and its action runs.
        SetUpDownPosition(upDown, UpDownPosition(upDown) + delta);
    }

    // ---- PageControls.
    bool Exists(int id) const override { return controls_.contains(id); }
    void SetEnabled(int id, bool enabled) override { controls_.at(id).enabled = enabled; }
    void SetVisible(int id, bool visible) override { controls_.at(id).visible = visible; }
    // Returns 0 for the first button, 1 for its partner and -1 when neither is checked.
    int RadioGroupIndex(int first) const override {
        if (controls_.at(first).checked) return 0;
        return controls_.at(PartnerOf(first)).checked ? 1 : -1;
    }
    // An index other than 0 or 1 leaves both buttons unchecked. The model's action does not run
    // here, unlike in Click().
    void SetRadioGroupIndex(int first, int index) override {
        controls_.at(first).checked = index == 0;
        controls_.at(PartnerOf(first)).checked = index == 1;
    }
    void ClearList(int id) override {
        controls_.at(id).rows.clear();
        controls_.at(id).selected = -1;
    }
    void AddListRow(int id, std::string_view text, bool selectable) override {
        controls_.at(id).rows.emplace_back(std::string(text), selectable);
    }
    int ListRowCount(int id) const override {
        return static_cast<int>(controls_.at(id).rows.size());
    }
    std::string ListRowText(int id, int row) const override {
        return controls_.at(id).rows.at(static_cast<std::size_t>(row)).first;
    }
    int SelectedRow(int id) const override { return controls_.at(id).selected; }
    // A row outside the list clears the selection instead of failing. No action runs, and a row
    // that is not selectable is accepted, since that limit applies to the operator only.
    void SelectRow(int id, int row) override {
        Control& control = controls_.at(id);
        control.selected = row >= 0 && row < static_cast<int>(control.rows.size()) ? row : -1;
    }
    void SetFieldText(int id, std::string_view text) override {
        controls_.at(id).text = std::string(text);
        // Only a field with an up-down reports its change, so writing the exposure time calls
        // nothing. The model may be null because the page's controls can be set before it is
        // attached.
        if (UpDownOf(id) != 0 && model_ != nullptr) model_->OnFieldTextChanged(id);
    }
    void SetUpDownRange(int id, int min, int max) override {
        controls_.at(id).min = min;
        controls_.at(id).max = max;
    }
    // Not const, because reading can move the position: a number in the field that lies in the
    // range is taken over first. With the range 0 to 100, "42" makes the position 42, while "429",
    // an empty field or a letter leaves it as it was.
    int UpDownPosition(int id) override {
        Control& upDown = controls_.at(id);
        const std::string& text = controls_.at(FieldOf(id)).text;
        // At most eight digits get through, so the largest number is 99999999, which fits an int,
        // and std::stoi cannot throw.
        if (!text.empty() && text.size() < 9 && std::ranges::all_of(text, [](char c) {
                return std::isdigit(static_cast<unsigned char>(c)) != 0;
            })) {
            const int typed = std::stoi(text);
            if (typed >= upDown.min && typed <= upDown.max) upDown.position = typed;
        }
        return upDown.position;
    }
    void SetUpDownPosition(int id, int position) override {
        Control& upDown = controls_.at(id);
        // std::clamp is undefined when the upper limit is below the lower one. Taking the larger
        // of the two as the upper limit avoids that: with min 5 and max 0 the position becomes 5.
        upDown.position = std::clamp(position, upDown.min, std::max(upDown.min, upDown.max));
        // Counts each call, even one that leaves the position unchanged, and also those made by
        // Step().
        ++moves_[id];
        // Writing through SetFieldText() is what runs the field's action, so the model can be
        // called again before this returns.
        SetFieldText(FieldOf(id), std::to_string(upDown.position));
    }
    void SetBitmap(int id, int bitmap) override { controls_.at(id).bitmap = bitmap; }

    // How often an up-down control was moved by the page.
    int Moves(int upDown) const {
        // Looks the id up without adding it; an up-down that was never moved has no entry and
        // counts as 0.
        const auto found = moves_.find(upDown);
        return found == moves_.end() ? 0 : found->second;
    }

    // The first button of a pair stands for index 0 and names the group in RadioGroupIndex(); the
    // second stands for index 1. Swapping two entries would turn the meaning around.
    static constexpr std::pair<int, int> kRadioPairs[] = {
        {cc::id::kShutterModeNormal, cc::id::kShutterModeProgrammable},
        {cc::id::kEEN, cc::id::kWEN},
        {cc::id::kTriggerActiveL, cc::id::kTriggerActiveH},
        {cc::id::kWENActiveL, cc::id::kWENActiveH},
        {cc::id::kHDSync, cc::id::kHDAsync},
        {cc::id::kSyncOutputOff, cc::id::kSyncOutputOn},
        {cc::id::kPixelClockOff, cc::id::kPixelClockOn},
        {cc::id::kGamma10, cc::id::kGamma045},
        {cc::id::kManualGain, cc::id::kAutoGain},
        {cc::id::kRearPotOff, cc::id::kRearPotOn},
    };
    // Each field comes first and its up-down second. The constructor, FieldOf() and UpDownOf() all
    // rely on that order.
    static constexpr std::pair<int, int> kBuddies[] = {
        {cc::id::kProgrammableExposureField, cc::id::kProgrammableExposureUpDown},
        {cc::id::kAGCLevelField, cc::id::kAGCLevelUpDown},
        {cc::id::kManualGainLevelField, cc::id::kManualGainLevelUpDown},
        {cc::id::kBlackLevelField, cc::id::kBlackLevelUpDown},
        {cc::id::kWhiteClipField, cc::id::kWhiteClipUpDown},
    };

private:
    // Works from either button of a pair. An id that is in no pair throws, so a wrong id in a test
    // fails at once.
    static int PartnerOf(int button) {
        for (const auto& [first, second] : kRadioPairs) {
            if (first == button) return second;
            if (second == button) return first;
        }
        throw std::out_of_range("not a radio button");
    }
    static int FieldOf(int upDown) {
        for (const auto& [field, buddy] : kBuddies)
            if (buddy == upDown) return field;
        throw std::out_of_range("not an up-down control");
    }
    static int UpDownOf(int field) {
        for (const auto& [buddyField, upDown] : kBuddies)
            if (buddyField == field) return upDown;
        // Unlike FieldOf(), this does not throw, because SetFieldText() is also used for a field
        // without an up-down. 0 stands for none and so cannot serve as the id of an up-down.
        return 0;
    }

    // Entries are added only in the constructor, and a map keeps references to its entries valid,
    // so a method may hold a Control& while the model calls back in.
    std::map<int, Control> controls_;
    std::map<int, int> moves_;
    cc::CameraControlPageModel* model_ = nullptr;
};

}  // namespace k4test
