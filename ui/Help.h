// The operator's manual, which F1 opens: its contents from the toolbar panel, the
// section of a tool window from inside that window.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/automation/DesktopService.h"
#include "platform/automation/PromptService.h"

namespace ui {

// The sections of the tool windows, by their page templates.
inline constexpr std::string_view kCameraControlHelpSection = "camera-control";
inline constexpr std::string_view kCommunicationHelpSection = "communication";
inline constexpr std::string_view kAboutHelpSection = "about";

// The section of the page built on `templateId`; empty for any other template.
std::string_view HelpSectionOf(int templateId);

// The manual's index for the windows' code in `moduleFile`: the installed manual
// (<prefix>/share/doc/vekk4/manual for a module in <prefix>/lib), whichever program
// loaded the module; the source tree's docs/manual only for a file of the build tree.
std::filesystem::path ManualIndexFor(const std::filesystem::path& moduleFile);
// The manual's index for the file that holds this code (the module, or a program of
// the build tree that links the windows in).
std::filesystem::path ManualIndex();

// The manual's address: a file URL of its index, with `section` as the fragment when
// there is one (the contents otherwise).
std::string ManualAddress(std::string_view section = {});

// Opens the manual at `section`; when no program takes it, a message box names the
// document and says that no program is set to open it.
void OpenManual(automation::DesktopService& desktop, automation::PromptService& prompts,
                std::string_view section = {});
// Opens a help document (a path) the same way.
void OpenHelpDocument(automation::DesktopService& desktop, automation::PromptService& prompts,
                      const std::filesystem::path& document);

// "No program is set to open "<document>"."
std::string NoProgramText(std::string_view document);

}  // namespace ui
