// The XVekK4 control module as hosts reach it.
//
// Two ways to create the control:
// - CreateControl: the control without its user interface (no tool windows, pages or
//   toolbar panel), so nothing connects at construction and no Qt application is
//   needed. What k4ctl creates by default, and any host without windows.
// - CreateControlWithWindows: the full control, as an operator uses it. Needs a
//   QApplication on the calling thread, which the control then lives on. Its tool
//   windows are made hidden at once, each page initialising from the profile (the
//   Communication page connects on the profile's "ComPort"); CreateControlWindow
//   then gives it its window inside the host's form, which shows the tool windows
//   whose "Is Visible" was set.
//
// The control's windows are a part of the module of their own, loaded the first time a
// host asks for them: a host that creates only windowless controls loads no Qt Widgets
// or Gui. Those that ask and cannot get them get std::runtime_error.
#pragma once

#include <memory>

#include "platform/automation/ControlBase.h"
#include "platform/automation/DesktopService.h"
#include "platform/automation/PromptService.h"

class QCoreApplication;
class QWidget;

namespace xvekk4 {

// Creates the XVekK4 control as its class factory does. `prompts` shows the control's
// message boxes and questions and must outlive the control. The host owns the
// control; destroying it closes the camera's port and writes nothing to the profile.
std::unique_ptr<automation::ControlBase> CreateControl(automation::PromptService& prompts);

// Creates the full control with its user interface. `prompts` shows its message
// boxes, questions and file dialogs, `desktop` opens its documents and the manual;
// both must outlive the control. Destroying the control destroys its windows first,
// writing nothing to the profile.
std::unique_ptr<automation::ControlBase> CreateControlWithWindows(
    automation::PromptService& prompts, automation::DesktopService& desktop);

// Creates the window of a control made by CreateControlWithWindows as a child of
// `parent` (175 x 30 pixels, with the toolbar panel) and applies the show flags the
// first time. Deleting the window is the window's destruction; the host deletes it
// before or after the control. Null for a control without user interface.
QWidget* CreateControlWindow(automation::ControlBase& control, QWidget* parent);

// The Qt Widgets application that a host of controls with windows runs, for the
// calling thread; the caller owns it. For hosts that link only Qt Core.
QCoreApplication* CreateWindowApplication(int& argc, char** argv);

}  // namespace xvekk4
