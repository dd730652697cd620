// How a host creates the XVekK4 control, as a container does: through the ProgID, the
// registry and the class factory of the registered module. The user's registry is read
// first, then the machine-wide one (platform/registry), and a registered module is
// loaded only when it is a regular file that nobody but the user or root can have
// changed (platform/file/FileTrust.h). When the control is not registered, the module
// that the host was built with serves instead, so that a fresh build runs without a
// registration step; the host says so once on its diagnostics stream. k4ctl and k4tool
// both create their control here.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "module/ClassFactory.h"
#include "platform/automation/ControlBase.h"
#include "platform/automation/PromptService.h"

namespace k4host {

// Why no control could be created, in words for the user: a damaged registry, a
// registered module that cannot be loaded or has no class factory, a factory that
// failed (with its status).
class ActivationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The module that serves a ProgID.
struct ServingModule {
    std::filesystem::path path;
    bool registered = false;  // false: the module the host was built with
    XVekK4VersionInfo version{};
};

// Where a host's notes about the activation go: one line each, with its newline.
using ActivationNote = std::function<void(std::string_view line)>;
// Writes the line on standard error (through stdio, so that a host that writes no
// C++ streams needs none set up).
void NoteOnStandardError(std::string_view line);

// Creates the control registered under `progId` ("XVEKK4.XVekK4Ctrl.1") with the
// services of `creation` (with a desktop service, the full control with its windows).
// When the ProgID is not registered, the built-in
// module serves, and the line "<hostName>: ... is not registered; using the module ...
// was built with: <path>" goes to `note`, once per process. The registered module stays
// loaded for the life of the process. Throws ActivationError.
std::unique_ptr<automation::ControlBase> CreateControlByProgId(
    std::string_view progId, const xvekk4::ControlCreation& creation, std::string_view hostName,
    const ActivationNote& note = NoteOnStandardError);

// The module that CreateControlByProgId would use, with its version information.
// Throws ActivationError.
ServingModule FindServingModule(std::string_view progId);

// The module's version for --version, for example:
//   XVekK4 ActiveX Control Module 1.0.1.3 (XVekCam ActiveX Control Module), self-registering
//   module: /usr/lib/libXVekK4.so (registered as XVEKK4.XVekK4Ctrl.1)
std::string DescribeServingModule(std::string_view progId);

}  // namespace k4host
