/*
 * Decides which user ID controls are usable, which text is saved, which files are offered and
 * which addresses may open, without knowing the widgets or the camera. The control rules overwrite
 * only some of the flags, so the order of calls matters: the last rule to write a flag wins.
 * Letter case is folded byte by byte.
 */
#include "ui/pages/about/AboutRules.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace ui::about {

namespace {

// The inner cast is needed because tolower is undefined for negative values other than EOF, and a
// char above 0x7F may be negative.
char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return Lower(x) == Lower(y); });
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// Names that differ only in case fall back to byte order, so "A.pdf" sorts before "a.pdf" whatever
// order the directory gave them in.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    const bool less = std::ranges::lexicographical_compare(
        a, b, [](char x, char y) { return Lower(x) < Lower(y); });
    const bool greater = std::ranges::lexicographical_compare(
        b, a, [](char x, char y) { return Lower(x) < Lower(y); });
    return less || (!greater && a < b);
}

}  // namespace

void ApplyUserIdMode(UserIdControls& controls, UserIdMode mode) noexcept {
    controls.fieldReadOnly = mode == UserIdMode::kProtect;
    controls.saveEnabled = mode == UserIdMode::kEdit;
}

void ApplyFirmwareRules(UserIdControls& controls, UserIdMode mode, int firmwareVersion) noexcept {
    if (HasIdentity(firmwareVersion)) {
        controls.protectEnabled = true;
        controls.editEnabled = true;
        // In protect mode "Save User ID" keeps its state.
        if (mode == UserIdMode::kEdit) controls.saveEnabled = true;
        return;
    }
    controls.saveEnabled = false;
    controls.protectEnabled = false;
    controls.editEnabled = false;
    controls.fieldReadOnly = mode == UserIdMode::kProtect;
}

// Goes further than ApplyFirmwareRules by disabling the field too. No rule here enables the field
// again; that takes a fresh UserIdControls.
void DisableUserIdEditing(UserIdControls& controls) noexcept {
    controls.saveEnabled = false;
    controls.fieldEnabled = false;
    controls.protectEnabled = false;
    controls.editEnabled = false;
}

std::optional<std::string> UserIdToSave(std::string_view text) {
    // "  AB " gives "AB ", and three blanks give none.
    const auto first = std::ranges::find_if_not(
        text, [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
    if (first == text.end()) return std::nullopt;
    return std::string(first, text.end());
}

std::vector<std::string> ListHelpDocuments(const std::filesystem::path& directory) {
    namespace fs = std::filesystem;
    constexpr std::string_view kExtension = ".pdf";
    std::vector<std::string> names;
    std::error_code error;
    // An error while opening or advancing ends the loop; names found until then are still
    // returned.
    for (fs::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // The length is tested first because the subtraction would wrap around for a name shorter
        // than the extension.
        if (name.size() < kExtension.size() ||
            !EqualsIgnoringCase(std::string_view(name).substr(name.size() - kExtension.size()),
                                kExtension)) {
            continue;
        }
        // Has its own error code, so an entry whose type cannot be read is skipped without ending
        // the loop.
        std::error_code typeError;
        if (entry->is_regular_file(typeError)) names.push_back(name);
    }
    std::ranges::sort(names, LessIgnoringCase);
    return names;
}

bool IsOpenableWebAddress(std::string_view address) {
    std::string_view rest;
    if (StartsWithIgnoringCase(address, "https://")) {
        rest = address.substr(8);
    } else if (StartsWithIgnoringCase(address, "http://")) {
        rest = address.substr(7);
    } else {
        return false;
    }
    const bool printable = std::ranges::all_of(address, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte < 0x7F;
    });
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    return printable && !host.empty() && host.front() != '.' && host.front() != '-';
}

}  // namespace ui::about
