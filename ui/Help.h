// The operator's manual, which F1 opens: its contents from the toolbar panel, the
// section of a tool window from inside that window.
#pragma once

#include <string>
#include <string_view>

namespace ui {

// The sections of the tool windows, by their page templates.
inline constexpr std::string_view kCameraControlHelpSection = "camera-control";
inline constexpr std::string_view kCommunicationHelpSection = "communication";
inline constexpr std::string_view kAboutHelpSection = "about";

// The section of the page built on `templateId`; empty for any other template.
std::string_view HelpSectionOf(int templateId);

// The manual's address: a file URL of its index, with `section` as the fragment when
// there is one (the contents otherwise). The manual lies in docs/manual of the
// source tree the module was built from.
std::string ManualAddress(std::string_view section = {});

}  // namespace ui
