// The fixed option texts of the four list-valued camera settings. The camera value
// of such a setting is its index in the table; this is the one place that maps
// index to text and text to index.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace camif {

class OptionTable {
public:
    constexpr explicit OptionTable(std::span<const std::string_view> texts) : texts_(texts) {}

    constexpr int size() const { return static_cast<int>(texts_.size()); }
    constexpr bool Contains(int index) const { return index >= 0 && index < size(); }
    // The text of a valid index (callers check Contains first).
    constexpr std::string_view TextAt(int index) const {
        return texts_[static_cast<std::size_t>(index)];
    }
    // The first index whose text equals `text` byte for byte (case-sensitive, untrimmed).
    constexpr std::optional<int> IndexOf(std::string_view text) const {
        for (int index = 0; index < size(); ++index) {
            if (TextAt(index) == text) return index;
        }
        return std::nullopt;
    }
    constexpr std::span<const std::string_view> texts() const { return texts_; }

private:
    std::span<const std::string_view> texts_;
};

inline constexpr std::array<std::string_view, 16> kShutterSpeedTexts{
    "OFF",    "1/30",   "1/60",    "1/100",   "1/250",   "1/500",    "1/1000",   "1/2000",
    "1/4000", "1/8000", "1/20000", "1/40000", "1/80000", "1/120000", "1/160000", "1/200000"};
inline constexpr std::array<std::string_view, 7> kTriggerTypeTexts{"Normal",
                                                                   "Edge Pre-select",
                                                                   "Pulse Width Control",
                                                                   "Frame Delay Readout",
                                                                   "Long Time Exposure",
                                                                   "Start-Stop",
                                                                   "Smearless"};
inline constexpr std::array<std::string_view, 4> kPartialScanTexts{"Full Frame", "1/2 Partial",
                                                                   "1/3 Partial", "1/6 Partial"};
inline constexpr std::array<std::string_view, 4> kBinningTexts{"Binning OFF", "Vertical Binning",
                                                               "Horizontal Binning", "V+H Binning"};

inline constexpr OptionTable kShutterSpeedOptions{kShutterSpeedTexts};
inline constexpr OptionTable kTriggerTypeOptions{kTriggerTypeTexts};
inline constexpr OptionTable kPartialScanOptions{kPartialScanTexts};
inline constexpr OptionTable kBinningOptions{kBinningTexts};

}  // namespace camif
