// The type library XVEKK4Lib of the XVekK4 module as data: the dispatch interface
// _DXVekK4 (28 properties, 36 methods), the event interface _DXVekK4Events (25
// events), the control class XVekK4 and their help strings. The control binds its
// handlers to these descriptions, the module registers them, and hosts print them.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/automation/InterfaceDescription.h"
#include "platform/automation/Status.h"
#include "platform/automation/TypeLibrary.h"

namespace xvekk4 {

using automation::DispId;

// The module's name: the source of the control's automation errors.
inline constexpr std::string_view kModuleName = "XVekK4";

// DISPIDs of _DXVekK4.
namespace dispid {
// Properties.
inline constexpr DispId kComPort = 1;
// The numbering starts at 1 because Automation keeps DISPID 0 for a default member. Hosts that
// bind early hold these numbers in their own builds, so renumbering a member would make them reach
// a different one, with no compile error here.
inline constexpr DispId kShowCameraControlWnd = 2;
inline constexpr DispId kShowCommunicationWnd = 3;
inline constexpr DispId kShowAboutWnd = 4;
// Index and Str are two members for one setting, each with its own DISPID. TriggerType (7 and 8)
// and Binning (25 and 26) are paired the same way.
inline constexpr DispId kShutterSpeedIndex = 5;
inline constexpr DispId kShutterSpeedStr = 6;
inline constexpr DispId kTriggerTypeIndex = 7;
inline constexpr DispId kTriggerTypeStr = 8;
inline constexpr DispId kTriggerPolarity = 9;
inline constexpr DispId kPartialScanStr = 10;
inline constexpr DispId kWhiteClip = 11;
inline constexpr DispId kBlackLevel = 12;
inline constexpr DispId kManualGainLevel = 13;
// The partner of kPartialScanStr, which is 10. This pair is not adjacent, so adding 1 to an Index
// ID does not give the Str ID in general.
inline constexpr DispId kPartialScanIndex = 14;
inline constexpr DispId kShutterMode = 15;
inline constexpr DispId kEENWEN = 16;
inline constexpr DispId kWENPolarity = 17;
inline constexpr DispId kProgrammableExposure = 18;
inline constexpr DispId kGainControl = 19;
inline constexpr DispId kRearPotSelect = 20;
inline constexpr DispId kGamma = 21;
inline constexpr DispId kAGCLevel = 22;
inline constexpr DispId kHDSynchronous = 23;
inline constexpr DispId kSyncSignalOutput = 24;
inline constexpr DispId kBinningIndex = 25;
inline constexpr DispId kBinningStr = 26;
inline constexpr DispId kPixelClockOut = 27;
// The last property. 29 already belongs to a method, so a property added later cannot continue
// this run and needs a number that no member uses.
inline constexpr DispId kUserID = 28;
// Methods.
inline constexpr DispId kGetMinMaxComPortId = 29;
inline constexpr DispId kAutoSearchComPort = 30;
inline constexpr DispId kGetMainWindowDefaultPosition = 31;
inline constexpr DispId kSetMainWindowDefaultPosition = 32;
inline constexpr DispId kWriteAllToCamera = 33;
inline constexpr DispId kReadAllFromCamera = 34;
inline constexpr DispId kWriteAllToFile = 35;
inline constexpr DispId kReadAllFromFile = 36;
// IDs 37 to 40 follow the order of events 1 to 4: online, synchronized, sending, receiving.
inline constexpr DispId kGetIsOnline = 37;
inline constexpr DispId kGetIsSynchronized = 38;
inline constexpr DispId kGetIsSending = 39;
inline constexpr DispId kGetIsReceiving = 40;
// A setting with an Index and a Str has both a GetMinMax and a GetValid method, here 41 and 42. A
// plain level such as WhiteClip has GetMinMax alone.
inline constexpr DispId kGetMinMaxShutterSpeed = 41;
inline constexpr DispId kGetValidShutterSpeed = 42;
inline constexpr DispId kGetMinMaxTriggerType = 43;
inline constexpr DispId kGetValidTriggerType = 44;
inline constexpr DispId kGetMinMaxPartialScan = 45;
inline constexpr DispId kGetValidPartialScan = 46;
inline constexpr DispId kGetMinMaxWhiteClip = 47;
inline constexpr DispId kGetMinMaxBlackLevel = 48;
inline constexpr DispId kGetMinMaxManualGainLevel = 49;
inline constexpr DispId kStoreSettings = 50;
inline constexpr DispId kLoadSettings = 51;
inline constexpr DispId kGetMinMaxProgrammableExposure = 52;
inline constexpr DispId kGetMinMaxAGCLevel = 53;
inline constexpr DispId kGetMinMaxUserSettingsId = 54;
inline constexpr DispId kGetMinMaxPowerOnSettings = 55;
inline constexpr DispId kGetMinMaxBinning = 56;
inline constexpr DispId kGetValidBinning = 57;
inline constexpr DispId kGetCameraID = 58;
inline constexpr DispId kGetModelName = 59;
inline constexpr DispId kGetFirmwareVersion = 60;
inline constexpr DispId kWriteCameraDataToFile = 61;
inline constexpr DispId kGetEEPROMCurrentAreaNo = 62;
// The end of the unbroken run: 29 to 63 are 35 methods, and AboutBox makes the 36th.
inline constexpr DispId kSetWindowPosTopBottom = 63;
// Taken from the automation layer rather than numbered in this list, so it must not be folded into
// the run above.
inline constexpr DispId kAboutBox = automation::kDispidAboutBox;
}  // namespace dispid

// DISPIDs of _DXVekK4Events.
namespace event {
// Events have a number space of their own, so an ID means nothing without its interface: 5 is
// kComPortChanged here and kShutterSpeedIndex in dispid.
inline constexpr DispId kOnlineStatusChanged = 1;
inline constexpr DispId kSynchronizedStatusChanged = 2;
inline constexpr DispId kSendingToCamStatusChanged = 3;
inline constexpr DispId kReceiveFromCamStatusChanged = 4;
inline constexpr DispId kComPortChanged = 5;
// One event stands for both the Index and the Str property. The 28 properties, less the three
// kShow ones and one from each of the four pairs, leave 21 change events; the four status events
// make 25.
inline constexpr DispId kShutterSpeedChanged = 6;
inline constexpr DispId kTriggerTypeChanged = 7;
inline constexpr DispId kTriggerPolarityChanged = 8;
inline constexpr DispId kPartialScanChanged = 9;
inline constexpr DispId kWhiteClipChanged = 10;
inline constexpr DispId kBlackLevelChanged = 11;
inline constexpr DispId kManualGainLevelChanged = 12;
// The order departs from that of the properties: WENPolarity comes before EENWEN here (13, 14) but
// after it there (17, 16). An event ID therefore cannot be computed from a property ID by a fixed
// offset.
inline constexpr DispId kWENPolarityChanged = 13;
inline constexpr DispId kEENWENChanged = 14;
inline constexpr DispId kProgrammableExposureChanged = 15;
inline constexpr DispId kGainControlChanged = 16;
inline constexpr DispId kRearPotSelectChanged = 17;
inline constexpr DispId kGammaChanged = 18;
inline constexpr DispId kAGCLevelChanged = 19;
inline constexpr DispId kShutterModeChanged = 20;
inline constexpr DispId kHDSynchronousChanged = 21;
inline constexpr DispId kSyncSignalOutputChanged = 22;
inline constexpr DispId kBinningChanged = 23;
inline constexpr DispId kPixelClockOutChanged = 24;
inline constexpr DispId kUserIDChanged = 25;
}  // namespace event

// _DXVekK4, hidden, with its members in DISPID order (AboutBox last).
extern const automation::InterfaceDescription kDispatchInterface;
// _DXVekK4Events: methods without parameters or result.
extern const automation::InterfaceDescription kEventInterface;

using automation::CoClassDescription;
using automation::TypeLibraryDescription;

// XVEKK4Lib 1.0, locale 0x409, with the identifiers of control/XVekK4Guids.h.
extern const TypeLibraryDescription kTypeLibrary;

// The library in the notation of an object description language (see
// automation::PrintTypeLibrary).
void PrintTypeLibrary(std::ostream& out, const TypeLibraryDescription& library = kTypeLibrary);
// The default argument binds a reference to the global kTypeLibrary, so a call without arguments
// describes this module's own library and copies no tables.
std::string DescribeTypeLibrary(const TypeLibraryDescription& library = kTypeLibrary);

}  // namespace xvekk4
