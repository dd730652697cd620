// Inside the module: the control's user interface as a part of its own
// (libXVekK4Ui.so beside libXVekK4.so), loaded the first time a host asks for windows.
// The control core needs no Qt, so hosts without windows (k4ctl by default, the Python
// package) load neither Qt Widgets nor Qt Gui.
//
// The part is built with the module and serves only the module that lies beside it:
// it works on the module's objects with its own copy of the layers beneath, so its
// table carries the digest of those layers' headers, which the loader checks before it
// uses any entry.
#pragma once

#include <cstdint>

#include <string_view>

#include "control/CXVekCamCtrl.h"
#include "module/UserInterfacePartVersion.h"
#include "platform/automation/DesktopService.h"
#include "platform/automation/PromptService.h"

class QCoreApplication;
class QWidget;

namespace xvekk4 {

// The layout of the table's first two members, which every part keeps: a part whose
// first member differs is of another kind and is refused before its build is read.
constexpr std::uint32_t kUserInterfacePartLayout = 0x4B550200u;

// The entries of the part. They may throw (the part and the module share a build).
struct UserInterfacePartEntries {
    std::uint32_t layout;
    // kUserInterfacePartBuild of the part (generated/module/UserInterfacePartVersion.h).
    const char* build;
    // Gives `control` its tool windows, pages and toolbar panel; the services must
    // outlive it.
    void (*attach)(CXVekCamCtrl& control, automation::PromptService& prompts,
                   automation::DesktopService& desktop);
    // The window of a control that has its user interface, as a child of `parent`.
    QWidget* (*createControlWindow)(CXVekCamCtrl& control, QWidget* parent);
    // A Qt Widgets application for the calling thread; the caller owns it.
    QCoreApplication* (*createApplication)(int& argc, char** argv);
};

// Whether `entries` are those of a part of this very build, which alone may be used.
inline bool IsPartOfThisBuild(const UserInterfacePartEntries* entries) {
    return entries != nullptr && entries->layout == kUserInterfacePartLayout &&
           entries->build != nullptr && std::string_view(entries->build) == kUserInterfacePartBuild;
}

// The part's one exported function, by this name.
inline constexpr char kUserInterfacePartEntryName[] = "XVekK4UserInterfacePart";
using UserInterfacePartFunction = const UserInterfacePartEntries* (*)();

// The part beside this module, loaded once for the life of the process. Throws
// std::runtime_error naming the file and the reason when it cannot be loaded or is of
// another build.
const UserInterfacePartEntries& LoadUserInterfacePart();

}  // namespace xvekk4
