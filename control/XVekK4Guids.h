// The identifiers of the XVekK4 module's classes, interfaces and type library. Hosts
// and the registry store them, so they never change from one build to the next.
#pragma once

#include <string_view>

#include "platform/automation/Guid.h"

namespace xvekk4 {

using automation::Guid;

// Type library XVEKK4Lib.
inline constexpr Guid kLibidXVekK4Lib = {
    0xF1F919B1, 0x19AC, 0x4080, {0xB1, 0x9E, 0x48, 0xD7, 0x61, 0xBF, 0x52, 0x2E}};
// Dispatch interface _DXVekK4.
inline constexpr Guid kIidDXVekK4 = {
    0x798706E2, 0x0CE3, 0x4E12, {0x96, 0x1A, 0xF0, 0x07, 0x2A, 0x8B, 0xD6, 0xCF}};
// Event interface _DXVekK4Events.
inline constexpr Guid kIidDXVekK4Events = {
    0x86232512, 0x1F68, 0x4311, {0xA5, 0xB6, 0x6A, 0x38, 0xDF, 0xEE, 0xE5, 0xFE}};
// The control class XVekK4 (CXVekCamCtrl).
inline constexpr Guid kClsidXVekK4 = {
    0xAD1B42DE, 0x4FB0, 0x4804, {0xBF, 0xD6, 0x59, 0xE5, 0x69, 0xF9, 0x90, 0xB6}};
// The property page "Show Windows" (COlePropPage1).
inline constexpr Guid kClsidOlePropPage1 = {
    0x5EE32DF5, 0x28EE, 0x4CC8, {0xB8, 0xC6, 0x7C, 0x2E, 0x95, 0x11, 0x68, 0x52}};
// The property page "Prop 2" (COlePropPage2).
inline constexpr Guid kClsidOlePropPage2 = {
    0xF21B012F, 0x7367, 0x4EF8, {0xA7, 0x2A, 0x2A, 0xBE, 0x9C, 0x58, 0x56, 0xEF}};
// The module's class-factory interface (xvekk4::ClassFactory); a new layout of that
// interface takes a new identifier.
inline constexpr Guid kIidClassFactory = {
    0xE71953F1, 0x15AA, 0x43CF, {0xBC, 0x2F, 0xBF, 0x45, 0x29, 0xFD, 0x1D, 0xA0}};

// The control's property-page list: the page that shows and hides the tool windows.
inline constexpr Guid kPropertyPages[] = {kClsidOlePropPage1};

// The ProgID under which hosts find the control.
inline constexpr std::string_view kControlProgId = "XVEKK4.XVekK4Ctrl.1";

}  // namespace xvekk4
