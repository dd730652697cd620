/*
 * Describes the control's automation interface as constant data, from which a type library can be
 * printed. Small constexpr helpers build the rows of two tables, one of properties and methods and
 * one of events, taking the dispatch identifiers from named constants. Each table goes into an
 * interface description, and both interfaces go into the library description. Parameter lists,
 * tables, interfaces and library stand in that order because each refers to the ones before it.
 * Static assertions check the tables while compiling, and two functions at the end pass a library
 * description on to the automation layer.
 */
#include "control/XVekK4TypeLib.h"

#include "control/XVekK4Guids.h"

namespace xvekk4 {
namespace {

using automation::MemberDescription;
using automation::MemberKind;
using automation::ParamDescription;
using automation::PrintQuoted;
using automation::VarType;

// Short names for the value types, so that a table row stays readable. As in Automation generally,
// I2 is a 16-bit and I4 a 32-bit signed integer.
constexpr VarType kI2 = VarType::kI2;
constexpr VarType kI4 = VarType::kI4;
constexpr VarType kBool = VarType::kBool;
constexpr VarType kBstr = VarType::kBstr;
// The third value of a parameter entry, marking a parameter through which the method hands a value
// back. Entries that stop after the type get the field's default instead.
constexpr bool kOut = true;

// Builds the row of a property. It sets no parameter list, so that field keeps its default, and
// `type` is the type of the value itself.
constexpr MemberDescription Property(DispId id, std::string_view name, VarType type,
                                     std::string_view help) {
    // Designated initialisers must follow the order in which MemberDescription declares its
    // fields; reordering them here does not compile.
    return {.dispid = id,
            .name = name,
            .kind = MemberKind::kProperty,
            .type = type,
            .helpString = help};
}
// Builds the row of a method. The result type goes into the same field that holds a property's
// value type, so a reader of the table needs `kind` to know which is meant. The parameters come as
// a span, which owns nothing; the lists passed here are constants at namespace scope and so
// outlive the rows.
constexpr MemberDescription Method(DispId id, std::string_view name, VarType result,
                                   std::span<const ParamDescription> params,
                                   std::string_view help) {
    return {.dispid = id,
            .name = name,
            .kind = MemberKind::kMethod,
            .type = result,
            .params = params,
            .helpString = help};
}
// For methods without parameters, such as WriteAllToCamera. The two overloads differ in their
// number of arguments, so a row selects this one just by leaving the list out.
constexpr MemberDescription Method(DispId id, std::string_view name, VarType result,
                                   std::string_view help) {
    // The braces become an empty span, so the row has a parameter list of length zero.
    return Method(id, name, result, {}, help);
}
// Builds the row of an event from its identifier, name and help text. Kind, type and parameters
// keep the defaults of MemberDescription, so an event that had to carry a parameter could not be
// described with this helper.
constexpr MemberDescription Event(DispId id, std::string_view name, std::string_view help) {
    return {.dispid = id, .name = name, .helpString = help};
}

// Parameter lists, with the names the interface gives them.
constexpr ParamDescription kMinMaxParams[] = {{"pMin", kI2, kOut}, {"pMax", kI2, kOut}};
// The order of the entries is the order of the arguments: the first port, the last port, then the
// progress choice, which is declared as a number and not as kBool.
constexpr ParamDescription kAutoSearchParams[] = {
    {"FirstPort", kI2}, {"LastPort", kI2}, {"DoShowProgress", kI2}};
// The two position lists mirror each other: the getter hands both coordinates back through out
// parameters, the setter takes them as plain inputs. Horizontal comes first in both.
constexpr ParamDescription kGetPositionParams[] = {{"pXPos", kI2, kOut}, {"pYPos", kI2, kOut}};
constexpr ParamDescription kSetPositionParams[] = {{"XPos", kI2}, {"YPos", kI2}};
// Shared by the three methods that take a file name. The fourth value marks the string as a file
// name rather than ordinary text; since the values are given by position, the third has to be
// written out as false to reach it.
constexpr ParamDescription kFileNameParams[] = {
    {"FileName", kBstr, false, platform::text::TextKind::kFileName}};
// An index goes in and its text comes back through the second parameter, which leaves the method's
// own result free to report -1 for an index out of range. The trigger, partial scan and binning
// lists below have the same shape but stay separate, because their parameter names differ.
constexpr ParamDescription kValidShutterParams[] = {{"ShutterIndex", kI2},
                                                    {"ShutterStr", kBstr, kOut}};
constexpr ParamDescription kValidTriggerParams[] = {{"nIndex", kI2}, {"pStr", kBstr, kOut}};
constexpr ParamDescription kValidPartialScanParams[] = {{"PartialScanIndex", kI2},
                                                        {"PartialScanStr", kBstr, kOut}};
constexpr ParamDescription kValidBinningParams[] = {{"BinningIndex", kI2},
                                                    {"BinningStr", kBstr, kOut}};
// Shared by StoreSettings and LoadSettings, so a change here alters both methods.
constexpr ParamDescription kAreaParams[] = {{"AreaSelection", kI2}};
constexpr ParamDescription kCameraIdParams[] = {{"CameraID", kBstr, kOut}};
constexpr ParamDescription kModelNameParams[] = {{"ModelName", kBstr, kOut}};
// The one list here with a 32-bit parameter. It is a number rather than kBool, and the method's
// help text counts every non-zero value as on top.
constexpr ParamDescription kTopBottomParams[] = {{"AlwaysOnTop", kI4}};

namespace d = dispid;

// The properties come first, then the methods. Identifiers come from the named constants, so
// moving a row does not renumber it. Shutter speed, trigger type, partial scan and binning each
// have two properties, one by index and one by text. The limits in the help texts are plain
// literals, repeated from row to row: 0..15 stands in ShutterSpeedIndex, GetMinMaxShutterSpeed and
// GetValidShutterSpeed, so a changed limit has to be changed in all three. AboutBox has the type
// kEmpty because it returns no value.
constexpr MemberDescription kDispatchMembers[] = {
    Property(d::kComPort, "ComPort", kI2,
             "COM port of the camera, 1..16 (0 before any was set); setting it connects"),
    Property(d::kShowCameraControlWnd, "ShowCameraControlWnd", kBool,
             "Whether the Camera Control window is shown"),
    Property(d::kShowCommunicationWnd, "ShowCommunicationWnd", kBool,
             "Whether the Communication window is shown"),
    Property(d::kShowAboutWnd, "ShowAboutWnd", kBool, "Whether the About window is shown"),
    Property(d::kShutterSpeedIndex, "ShutterSpeedIndex", kI2,
             "Shutter speed as an index into the shutter speed texts, 0..15"),
    Property(d::kShutterSpeedStr, "ShutterSpeedStr", kBstr,
             "Shutter speed as its text (\"OFF\", \"1/30\" ... \"1/200000\")"),
    Property(d::kTriggerTypeIndex, "TriggerTypeIndex", kI2,
             "Trigger type as an index into the trigger type texts, 0..6"),
    Property(d::kTriggerTypeStr, "TriggerTypeStr", kBstr,
             "Trigger type as its text (\"Normal\" ... \"Smearless\")"),
    Property(d::kTriggerPolarity, "TriggerPolarity", kI2,
             "Trigger polarity, as the camera defines its values"),
    Property(d::kPartialScanStr, "PartialScanStr", kBstr,
             "Partial scan as its text (\"Full Frame\" ... \"1/6 Partial\")"),
    Property(d::kWhiteClip, "WhiteClip", kI2, "White clip level, 0..255"),
    Property(d::kBlackLevel, "BlackLevel", kI2, "Black level, 0..255"),
    Property(d::kManualGainLevel, "ManualGainLevel", kI2, "Manual gain level, 0..255"),
    Property(d::kPartialScanIndex, "PartialScanIndex", kI2,
             "Partial scan as an index into the partial scan texts, 0..3"),
    Property(d::kShutterMode, "ShutterMode", kI2, "Shutter mode, as the camera defines its values"),
    Property(d::kEENWEN, "EENWEN", kI2,
             "EEN/WEN output selection, as the camera defines its values"),
    Property(d::kWENPolarity, "WENPolarity", kI2, "WEN polarity, as the camera defines its values"),
    Property(d::kProgrammableExposure, "ProgrammableExposure", kI2,
             "Programmable exposure, 0..1023"),
    Property(d::kGainControl, "GainControl", kI2,
             "Gain control (manual or automatic), as the camera defines its values"),
    Property(d::kRearPotSelect, "RearPotSelect", kI2,
             "Rear potentiometer selection, as the camera defines its values"),
    Property(d::kGamma, "Gamma", kI2, "Gamma, as the camera defines its values"),
    Property(d::kAGCLevel, "AGCLevel", kI2, "Automatic gain control level, 0..255"),
    Property(d::kHDSynchronous, "HDSynchronous", kI2,
             "HD synchronous mode, as the camera defines its values"),
    Property(d::kSyncSignalOutput, "SyncSignalOutput", kI2,
             "Sync signal output, as the camera defines its values"),
    Property(d::kBinningIndex, "BinningIndex", kI2,
             "Binning as an index into the binning texts, 0..3"),
    Property(d::kBinningStr, "BinningStr", kBstr,
             "Binning as its text (\"Binning OFF\" ... \"V+H Binning\")"),
    Property(d::kPixelClockOut, "PixelClockOut", kI2,
             "Pixel clock output, as the camera defines its values"),
    Property(d::kUserID, "UserID", kBstr, "User ID text kept in the camera"),
    Method(d::kGetMinMaxComPortId, "GetMinMaxComPortId", kI2, kMinMaxParams,
           "Range of ComPort: 1..16"),
    Method(d::kAutoSearchComPort, "AutoSearchComPort", kI4, kAutoSearchParams,
           "Connects on the first of FirstPort..LastPort where a camera answers; returns that "
           "port, or 0"),
    Method(d::kGetMainWindowDefaultPosition, "GetMainWindowDefaultPosition", kI2,
           kGetPositionParams, "Default position of the host's main window, from the profile"),
    Method(d::kSetMainWindowDefaultPosition, "SetMainWindowDefaultPosition", kI2,
           kSetPositionParams,
           "Stores the default position of the host's main window in the profile"),
    Method(d::kWriteAllToCamera, "WriteAllToCamera", kI2,
           "Sends every setting to the camera; 0 or a result code"),
    Method(d::kReadAllFromCamera, "ReadAllFromCamera", kI2,
           "Reads every setting from the camera; 0 or a result code"),
    Method(d::kWriteAllToFile, "WriteAllToFile", kI2, kFileNameParams,
           "Writes the settings to a camera settings file; 0 or a result code"),
    Method(d::kReadAllFromFile, "ReadAllFromFile", kI2, kFileNameParams,
           "Reads the settings from a camera settings file and sends them to the camera; 0 or a "
           "result code"),
    Method(d::kGetIsOnline, "GetIsOnline", kBool, "Probes the camera; whether it is on line"),
    Method(d::kGetIsSynchronized, "GetIsSynchronized", kBool,
           "Whether the settings held match the camera's"),
    Method(d::kGetIsSending, "GetIsSending", kBool,
           "Whether a command is being sent to the camera"),
    Method(d::kGetIsReceiving, "GetIsReceiving", kBool,
           "Whether a reply is being received from the camera"),
    Method(d::kGetMinMaxShutterSpeed, "GetMinMaxShutterSpeed", kI2, kMinMaxParams,
           "Range of ShutterSpeedIndex: 0..15"),
    Method(d::kGetValidShutterSpeed, "GetValidShutterSpeed", kI2, kValidShutterParams,
           "Shutter speed text of an index; -1 for an index outside 0..15"),
    Method(d::kGetMinMaxTriggerType, "GetMinMaxTriggerType", kI2, kMinMaxParams,
           "Range of TriggerTypeIndex: 0..6"),
    Method(d::kGetValidTriggerType, "GetValidTriggerType", kI2, kValidTriggerParams,
           "Trigger type text of an index; -1 for an index outside 0..6"),
    Method(d::kGetMinMaxPartialScan, "GetMinMaxPartialScan", kI2, kMinMaxParams,
           "Range of PartialScanIndex: 0..3"),
    Method(d::kGetValidPartialScan, "GetValidPartialScan", kI2, kValidPartialScanParams,
           "Partial scan text of an index; -1 for an index outside 0..3"),
    Method(d::kGetMinMaxWhiteClip, "GetMinMaxWhiteClip", kI2, kMinMaxParams,
           "Range of WhiteClip: 0..255"),
    Method(d::kGetMinMaxBlackLevel, "GetMinMaxBlackLevel", kI2, kMinMaxParams,
           "Range of BlackLevel: 0..255"),
    Method(d::kGetMinMaxManualGainLevel, "GetMinMaxManualGainLevel", kI2, kMinMaxParams,
           "Range of ManualGainLevel: 0..255"),
    Method(d::kStoreSettings, "StoreSettings", kI2, kAreaParams,
           "Stores the camera's current settings in a settings area (0 factory, 1..3 user)"),
    Method(
        d::kLoadSettings, "LoadSettings", kI2, kAreaParams,
        "Makes the camera load a settings area (0 factory, 1..3 user) and reads the settings back"),
    Method(d::kGetMinMaxProgrammableExposure, "GetMinMaxProgrammableExposure", kI2, kMinMaxParams,
           "Range of ProgrammableExposure: 0..1023"),
    Method(d::kGetMinMaxAGCLevel, "GetMinMaxAGCLevel", kI2, kMinMaxParams,
           "Range of AGCLevel: 0..255"),
    Method(d::kGetMinMaxUserSettingsId, "GetMinMaxUserSettingsId", kI2, kMinMaxParams,
           "Range of the user settings areas: 1..3"),
    Method(d::kGetMinMaxPowerOnSettings, "GetMinMaxPowerOnSettings", kI2, kMinMaxParams,
           "Range of the power-up settings areas: 1..3"),
    Method(d::kGetMinMaxBinning, "GetMinMaxBinning", kI2, kMinMaxParams,
           "Range of BinningIndex: 0..3"),
    Method(d::kGetValidBinning, "GetValidBinning", kI2, kValidBinningParams,
           "Binning text of an index; -1 for an index outside 0..3"),
    Method(d::kGetCameraID, "GetCameraID", kI2, kCameraIdParams,
           "The camera's ID text, read from the camera"),
    Method(d::kGetModelName, "GetModelName", kI2, kModelNameParams,
           "The camera's model name, read from the camera"),
    Method(d::kGetFirmwareVersion, "GetFirmwareVersion", kI2,
           "The camera's firmware version, read from the camera"),
    Method(d::kWriteCameraDataToFile, "WriteCameraDataToFile", kI2, kFileNameParams,
           "Writes the camera data report (settings of every area) to a text file"),
    Method(d::kGetEEPROMCurrentAreaNo, "GetEEPROMCurrentAreaNo", kI2,
           "The settings area the camera works from (0 factory, 1..3 user)"),
    Method(d::kSetWindowPosTopBottom, "SetWindowPosTopBottom", kI2, kTopBottomParams,
           "Keeps the tool windows on top of other windows (non-zero) or not (0)"),
    Method(d::kAboutBox, "AboutBox", VarType::kEmpty, "Shows the About window (sets ShowAboutWnd)"),
};

namespace e = event;

// The first four events report link status, the others a changed setting. None carries the new
// value, so a host has to read it from the control afterwards. A setting with an index and a text
// property has a single event for both: ShutterSpeedChanged stands for ShutterSpeedIndex and
// ShutterSpeedStr.
constexpr MemberDescription kEvents[] = {
    Event(e::kOnlineStatusChanged, "OnlineStatusChanged", "The camera went on line or off line"),
    Event(e::kSynchronizedStatusChanged, "SynchronizedStatusChanged",
          "The settings held came to match the camera's, or ceased to"),
    Event(e::kSendingToCamStatusChanged, "SendingToCamStatusChanged",
          "Sending to the camera started or ended"),
    Event(e::kReceiveFromCamStatusChanged, "ReceiveFromCamStatusChanged",
          "Receiving from the camera started or ended"),
    Event(e::kComPortChanged, "ComPortChanged", "ComPort changed"),
    Event(e::kShutterSpeedChanged, "ShutterSpeedChanged", "ShutterSpeed changed"),
    Event(e::kTriggerTypeChanged, "TriggerTypeChanged", "TriggerType changed"),
    Event(e::kTriggerPolarityChanged, "TriggerPolarityChanged", "TriggerPolarity changed"),
    Event(e::kPartialScanChanged, "PartialScanChanged", "PartialScan changed"),
    Event(e::kWhiteClipChanged, "WhiteClipChanged", "WhiteClip changed"),
    Event(e::kBlackLevelChanged, "BlackLevelChanged", "BlackLevel changed"),
    Event(e::kManualGainLevelChanged, "ManualGainLevelChanged", "ManualGainLevel changed"),
    Event(e::kWENPolarityChanged, "WENPolarityChanged", "WENPolarity changed"),
    Event(e::kEENWENChanged, "EENWENChanged", "EENWEN changed"),
    Event(e::kProgrammableExposureChanged, "ProgrammableExposureChanged",
          "ProgrammableExposure changed"),
    Event(e::kGainControlChanged, "GainControlChanged", "GainControl changed"),
    Event(e::kRearPotSelectChanged, "RearPotSelectChanged", "RearPotSelect changed"),
    Event(e::kGammaChanged, "GammaChanged", "Gamma changed"),
    Event(e::kAGCLevelChanged, "AGCLevelChanged", "AGCLevel changed"),
    Event(e::kShutterModeChanged, "ShutterModeChanged", "ShutterMode changed"),
    Event(e::kHDSynchronousChanged, "HDSynchronousChanged", "HDSynchronous changed"),
    Event(e::kSyncSignalOutputChanged, "SyncSignalOutputChanged", "SyncSignalOutput changed"),
    Event(e::kBinningChanged, "BinningChanged", "Binning changed"),
    Event(e::kPixelClockOutChanged, "PixelClockOutChanged", "PixelClockOut changed"),
    Event(e::kUserIDChanged, "UserIDChanged", "UserID changed"),
};

// Counts the rows of one kind. Being constexpr, it can run inside the assertions below and costs
// nothing at run time.
constexpr int CountMembers(std::span<const MemberDescription> members, MemberKind kind) {
    int count = 0;
    for (const MemberDescription& member : members)
        count += member.kind == kind ? 1 : 0;
    return count;
}
// A row dropped or added by mistake stops the build. Whoever adds a property on purpose raises
// this number with it.
static_assert(CountMembers(kDispatchMembers, MemberKind::kProperty) == 28);
// Together with the 28 properties this makes 64 rows in the table.
static_assert(CountMembers(kDispatchMembers, MemberKind::kMethod) == 36);
// The figure follows from the properties: 28, less the three Show...Wnd ones, which have no event,
// less four because an index and its text share one, gives 21; the four status events make 25.
static_assert(std::size(kEvents) == 25);

}  // namespace

// The interface through which hosts reach the properties and methods. The hidden mark asks type
// browsers not to list it.
constexpr automation::InterfaceDescription kDispatchInterface{
    .name = "_DXVekK4",
    .uuid = kIidDXVekK4,
    .helpString = "Dispatch interface for XVekK4 Control",
    .members = kDispatchMembers,
    .hidden = true,
};
// The interface on which the control calls its host, so its members are implemented by the host
// and not by the control. It leaves `hidden` at its default.
constexpr automation::InterfaceDescription kEventInterface{
    .name = "_DXVekK4Events",
    .uuid = kIidDXVekK4Events,
    .helpString = "Event interface for XVekK4 Control",
    .members = kEvents,
};
// Evaluated by the compiler, so a table in which the automation layer finds a problem fails the
// build instead of reaching a host.
static_assert(!automation::FindDescriptionProblem(kDispatchInterface));
static_assert(!automation::FindDescriptionProblem(kEventInterface));

// Ties the two interfaces to the control's class. They are held by address, so the library and its
// class point at the same two objects and cannot drift apart. The default interface is the one a
// host gets for the class, and the default source interface is the one whose events it can
// receive. The locale 0x409 is US English, the language of the help texts.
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

// Writes the description to `out`. The qualified name is needed to select the automation layer's
// function, since the bare name would also find this one.
void PrintTypeLibrary(std::ostream& out, const TypeLibraryDescription& library) {
    automation::PrintTypeLibrary(out, library);
}

// Returns its result as a string where PrintTypeLibrary writes to a stream; the call is qualified
// for the same reason.
std::string DescribeTypeLibrary(const TypeLibraryDescription& library) {
    return automation::DescribeTypeLibrary(library);
}

}  // namespace xvekk4
