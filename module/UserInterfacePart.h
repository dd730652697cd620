// Inside the module: the control's user interface as a part of its own
// (libXVekK4Ui.so beside libXVekK4.so), loaded the first time a host asks for windows.
// The control core needs no Qt, so hosts without windows (k4ctl by default, the Python
// package) load neither Qt Widgets nor Qt Gui.
//
// The part is built with the module and serves only the module that lies beside it:
// its table carries a version that the loader checks before using any entry.
#pragma once

#include <cstdint>

#include "control/CXVekCamCtrl.h"
#include "platform/automation/DesktopService.h"
#include "platform/automation/PromptService.h"

class QCoreApplication;
class QWidget;

namespace xvekk4 {

// Changes whenever the table or the types it passes change shape.
constexpr std::uint32_t kUserInterfacePartVersion =
    0x4B550100u ^ static_cast<std::uint32_t>(sizeof(CXVekCamCtrl));

// The entries of the part. They may throw (the part and the module share a build).
struct UserInterfacePartEntries {
    std::uint32_t version;
    // Gives `control` its tool windows, pages and toolbar panel; the services must
    // outlive it.
    void (*attach)(CXVekCamCtrl& control, automation::PromptService& prompts,
                   automation::DesktopService& desktop);
    // The window of a control that has its user interface, as a child of `parent`.
    QWidget* (*createControlWindow)(CXVekCamCtrl& control, QWidget* parent);
    // A Qt Widgets application for the calling thread; the caller owns it.
    QCoreApplication* (*createApplication)(int& argc, char** argv);
};

// The part's one exported function, by this name.
inline constexpr char kUserInterfacePartEntryName[] = "XVekK4UserInterfacePart";
using UserInterfacePartFunction = const UserInterfacePartEntries* (*)();

// The part beside this module, loaded once for the life of the process. Throws
// std::runtime_error naming the file and the reason when it cannot be loaded or is of
// another build.
const UserInterfacePartEntries& LoadUserInterfacePart();

}  // namespace xvekk4
