// The data description of a type library: its attributes, its two dispatch interfaces
// and the creatable control class that joins them. A module writes it once as
// constexpr data; its registration, its control and the hosts' printouts all read it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/automation/Guid.h"
#include "platform/automation/InterfaceDescription.h"

namespace automation {

// A creatable control class of the library with its default interfaces.
struct CoClassDescription {
    std::string_view name;
    Guid uuid;  // the class ID
    std::string_view helpString;
    const InterfaceDescription* defaultInterface;
    const InterfaceDescription* defaultSourceInterface;
};

struct TypeLibraryDescription {
    std::string_view name;
    Guid uuid;  // the library ID
    std::string_view helpString;
    std::string_view helpFile;
    std::uint16_t majorVersion;
    std::uint16_t minorVersion;
    std::uint32_t locale;
    bool isControlLibrary;
    const InterfaceDescription* dispatchInterface;
    const InterfaceDescription* eventInterface;
    CoClassDescription coClass;
};

// "1.0": the version as the registry and the printout give it.
std::string FormatVersion(const TypeLibraryDescription& library);

// The library in the notation of an object description language: its attributes,
// both interfaces (see PrintInterface) and the class.
void PrintTypeLibrary(std::ostream& out, const TypeLibraryDescription& library);
std::string DescribeTypeLibrary(const TypeLibraryDescription& library);

}  // namespace automation
