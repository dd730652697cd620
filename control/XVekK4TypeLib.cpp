#include "control/XVekK4TypeLib.h"

#include "control/XVekK4Guids.h"

namespace xvekk4 {
namespace {

using automation::MemberDescription;
using automation::MemberKind;
using automation::ParamDescription;
using automation::PrintQuoted;
using automation::VarType;

constexpr VarType kI2 = VarType::kI2;
constexpr VarType kI4 = VarType::kI4;
constexpr VarType kBool = VarType::kBool;
constexpr VarType kBstr = VarType::kBstr;
constexpr bool kOut = true;

constexpr MemberDescription Property(DispId id, std::string_view name, VarType type) {
    return {.dispid = id, .name = name, .kind = MemberKind::kProperty, .type = type};
}
constexpr MemberDescription Method(DispId id, std::string_view name, VarType result,
                                   std::span<const ParamDescription> params = {}) {
    return {
        .dispid = id, .name = name, .kind = MemberKind::kMethod, .type = result, .params = params};
}
constexpr MemberDescription Event(DispId id, std::string_view name) {
    return {.dispid = id, .name = name};
}

// Parameter lists, with the names the interface gives them.
constexpr ParamDescription kMinMaxParams[] = {{"pMin", kI2, kOut}, {"pMax", kI2, kOut}};
constexpr ParamDescription kAutoSearchParams[] = {
    {"FirstPort", kI2}, {"LastPort", kI2}, {"DoShowProgress", kI2}};
constexpr ParamDescription kGetPositionParams[] = {{"pXPos", kI2, kOut}, {"pYPos", kI2, kOut}};
constexpr ParamDescription kSetPositionParams[] = {{"XPos", kI2}, {"YPos", kI2}};
constexpr ParamDescription kFileNameParams[] = {
    {"FileName", kBstr, false, platform::text::TextKind::kFileName}};
constexpr ParamDescription kValidShutterParams[] = {{"ShutterIndex", kI2},
                                                    {"ShutterStr", kBstr, kOut}};
constexpr ParamDescription kValidTriggerParams[] = {{"nIndex", kI2}, {"pStr", kBstr, kOut}};
constexpr ParamDescription kValidPartialScanParams[] = {{"PartialScanIndex", kI2},
                                                        {"PartialScanStr", kBstr, kOut}};
constexpr ParamDescription kValidBinningParams[] = {{"BinningIndex", kI2},
                                                    {"BinningStr", kBstr, kOut}};
constexpr ParamDescription kAreaParams[] = {{"AreaSelection", kI2}};
constexpr ParamDescription kCameraIdParams[] = {{"CameraID", kBstr, kOut}};
constexpr ParamDescription kModelNameParams[] = {{"ModelName", kBstr, kOut}};
constexpr ParamDescription kTopBottomParams[] = {{"AlwaysOnTop", kI4}};

namespace d = dispid;

constexpr MemberDescription kDispatchMembers[] = {
    Property(d::kComPort, "ComPort", kI2),
    Property(d::kShowCameraControlWnd, "ShowCameraControlWnd", kBool),
    Property(d::kShowCommunicationWnd, "ShowCommunicationWnd", kBool),
    Property(d::kShowAboutWnd, "ShowAboutWnd", kBool),
    Property(d::kShutterSpeedIndex, "ShutterSpeedIndex", kI2),
    Property(d::kShutterSpeedStr, "ShutterSpeedStr", kBstr),
    Property(d::kTriggerTypeIndex, "TriggerTypeIndex", kI2),
    Property(d::kTriggerTypeStr, "TriggerTypeStr", kBstr),
    Property(d::kTriggerPolarity, "TriggerPolarity", kI2),
    Property(d::kPartialScanStr, "PartialScanStr", kBstr),
    Property(d::kWhiteClip, "WhiteClip", kI2),
    Property(d::kBlackLevel, "BlackLevel", kI2),
    Property(d::kManualGainLevel, "ManualGainLevel", kI2),
    Property(d::kPartialScanIndex, "PartialScanIndex", kI2),
    Property(d::kShutterMode, "ShutterMode", kI2),
    Property(d::kEENWEN, "EENWEN", kI2),
    Property(d::kWENPolarity, "WENPolarity", kI2),
    Property(d::kProgrammableExposure, "ProgrammableExposure", kI2),
    Property(d::kGainControl, "GainControl", kI2),
    Property(d::kRearPotSelect, "RearPotSelect", kI2),
    Property(d::kGamma, "Gamma", kI2),
    Property(d::kAGCLevel, "AGCLevel", kI2),
    Property(d::kHDSynchronous, "HDSynchronous", kI2),
    Property(d::kSyncSignalOutput, "SyncSignalOutput", kI2),
    Property(d::kBinningIndex, "BinningIndex", kI2),
    Property(d::kBinningStr, "BinningStr", kBstr),
    Property(d::kPixelClockOut, "PixelClockOut", kI2),
    Property(d::kUserID, "UserID", kBstr),
    Method(d::kGetMinMaxComPortId, "GetMinMaxComPortId", kI2, kMinMaxParams),
    Method(d::kAutoSearchComPort, "AutoSearchComPort", kI4, kAutoSearchParams),
    Method(d::kGetMainWindowDefaultPosition, "GetMainWindowDefaultPosition", kI2,
           kGetPositionParams),
    Method(d::kSetMainWindowDefaultPosition, "SetMainWindowDefaultPosition", kI2,
           kSetPositionParams),
    Method(d::kWriteAllToCamera, "WriteAllToCamera", kI2),
    Method(d::kReadAllFromCamera, "ReadAllFromCamera", kI2),
    Method(d::kWriteAllToFile, "WriteAllToFile", kI2, kFileNameParams),
    Method(d::kReadAllFromFile, "ReadAllFromFile", kI2, kFileNameParams),
    Method(d::kGetIsOnline, "GetIsOnline", kBool),
    Method(d::kGetIsSynchronized, "GetIsSynchronized", kBool),
    Method(d::kGetIsSending, "GetIsSending", kBool),
    Method(d::kGetIsReceiving, "GetIsReceiving", kBool),
    Method(d::kGetMinMaxShutterSpeed, "GetMinMaxShutterSpeed", kI2, kMinMaxParams),
    Method(d::kGetValidShutterSpeed, "GetValidShutterSpeed", kI2, kValidShutterParams),
    Method(d::kGetMinMaxTriggerType, "GetMinMaxTriggerType", kI2, kMinMaxParams),
    Method(d::kGetValidTriggerType, "GetValidTriggerType", kI2, kValidTriggerParams),
    Method(d::kGetMinMaxPartialScan, "GetMinMaxPartialScan", kI2, kMinMaxParams),
    Method(d::kGetValidPartialScan, "GetValidPartialScan", kI2, kValidPartialScanParams),
    Method(d::kGetMinMaxWhiteClip, "GetMinMaxWhiteClip", kI2, kMinMaxParams),
    Method(d::kGetMinMaxBlackLevel, "GetMinMaxBlackLevel", kI2, kMinMaxParams),
    Method(d::kGetMinMaxManualGainLevel, "GetMinMaxManualGainLevel", kI2, kMinMaxParams),
    Method(d::kStoreSettings, "StoreSettings", kI2, kAreaParams),
    Method(d::kLoadSettings, "LoadSettings", kI2, kAreaParams),
    Method(d::kGetMinMaxProgrammableExposure, "GetMinMaxProgrammableExposure", kI2, kMinMaxParams),
    Method(d::kGetMinMaxAGCLevel, "GetMinMaxAGCLevel", kI2, kMinMaxParams),
    Method(d::kGetMinMaxUserSettingsId, "GetMinMaxUserSettingsId", kI2, kMinMaxParams),
    Method(d::kGetMinMaxPowerOnSettings, "GetMinMaxPowerOnSettings", kI2, kMinMaxParams),
    Method(d::kGetMinMaxBinning, "GetMinMaxBinning", kI2, kMinMaxParams),
    Method(d::kGetValidBinning, "GetValidBinning", kI2, kValidBinningParams),
    Method(d::kGetCameraID, "GetCameraID", kI2, kCameraIdParams),
    Method(d::kGetModelName, "GetModelName", kI2, kModelNameParams),
    Method(d::kGetFirmwareVersion, "GetFirmwareVersion", kI2),
    Method(d::kWriteCameraDataToFile, "WriteCameraDataToFile", kI2, kFileNameParams),
    Method(d::kGetEEPROMCurrentAreaNo, "GetEEPROMCurrentAreaNo", kI2),
    Method(d::kSetWindowPosTopBottom, "SetWindowPosTopBottom", kI2, kTopBottomParams),
    Method(d::kAboutBox, "AboutBox", VarType::kEmpty),
};

namespace e = event;

constexpr MemberDescription kEvents[] = {
    Event(e::kOnlineStatusChanged, "OnlineStatusChanged"),
    Event(e::kSynchronizedStatusChanged, "SynchronizedStatusChanged"),
    Event(e::kSendingToCamStatusChanged, "SendingToCamStatusChanged"),
    Event(e::kReceiveFromCamStatusChanged, "ReceiveFromCamStatusChanged"),
    Event(e::kComPortChanged, "ComPortChanged"),
    Event(e::kShutterSpeedChanged, "ShutterSpeedChanged"),
    Event(e::kTriggerTypeChanged, "TriggerTypeChanged"),
    Event(e::kTriggerPolarityChanged, "TriggerPolarityChanged"),
    Event(e::kPartialScanChanged, "PartialScanChanged"),
    Event(e::kWhiteClipChanged, "WhiteClipChanged"),
    Event(e::kBlackLevelChanged, "BlackLevelChanged"),
    Event(e::kManualGainLevelChanged, "ManualGainLevelChanged"),
    Event(e::kWENPolarityChanged, "WENPolarityChanged"),
    Event(e::kEENWENChanged, "EENWENChanged"),
    Event(e::kProgrammableExposureChanged, "ProgrammableExposureChanged"),
    Event(e::kGainControlChanged, "GainControlChanged"),
    Event(e::kRearPotSelectChanged, "RearPotSelectChanged"),
    Event(e::kGammaChanged, "GammaChanged"),
    Event(e::kAGCLevelChanged, "AGCLevelChanged"),
    Event(e::kShutterModeChanged, "ShutterModeChanged"),
    Event(e::kHDSynchronousChanged, "HDSynchronousChanged"),
    Event(e::kSyncSignalOutputChanged, "SyncSignalOutputChanged"),
    Event(e::kBinningChanged, "BinningChanged"),
    Event(e::kPixelClockOutChanged, "PixelClockOutChanged"),
    Event(e::kUserIDChanged, "UserIDChanged"),
};

constexpr int CountMembers(std::span<const MemberDescription> members, MemberKind kind) {
    int count = 0;
    for (const MemberDescription& member : members)
        count += member.kind == kind ? 1 : 0;
    return count;
}
static_assert(CountMembers(kDispatchMembers, MemberKind::kProperty) == 28);
static_assert(CountMembers(kDispatchMembers, MemberKind::kMethod) == 36);
static_assert(std::size(kEvents) == 25);

}  // namespace

constexpr automation::InterfaceDescription kDispatchInterface{
    .name = "_DXVekK4",
    .uuid = kIidDXVekK4,
    .helpString = "Dispatch interface for XVekK4 Control",
    .members = kDispatchMembers,
    .hidden = true,
};
constexpr automation::InterfaceDescription kEventInterface{
    .name = "_DXVekK4Events",
    .uuid = kIidDXVekK4Events,
    .helpString = "Event interface for XVekK4 Control",
    .members = kEvents,
};
static_assert(!automation::FindDescriptionProblem(kDispatchInterface));
static_assert(!automation::FindDescriptionProblem(kEventInterface));

constexpr TypeLibraryDescription kTypeLibrary{
    .name = "XVEKK4Lib",
    .uuid = kLibidXVekK4Lib,
    .helpString = "XVekK4 ActiveX Control module",
    .helpFile = "XVekK4.hlp",
    .majorVersion = 1,
    .minorVersion = 0,
    .locale = 0x409,
    .isControlLibrary = true,
    .dispatchInterface = &kDispatchInterface,
    .eventInterface = &kEventInterface,
    .coClass = {.name = "XVekK4",
                .uuid = kClsidXVekK4,
                .helpString = "XVekK4 Control",
                .defaultInterface = &kDispatchInterface,
                .defaultSourceInterface = &kEventInterface},
};

void PrintTypeLibrary(std::ostream& out, const TypeLibraryDescription& library) {
    automation::PrintTypeLibrary(out, library);
}

std::string DescribeTypeLibrary(const TypeLibraryDescription& library) {
    return automation::DescribeTypeLibrary(library);
}

}  // namespace xvekk4
