/*
 * Prints a type library description as one block of text: the library's attributes first, then the
 * dispatch interface, the event interface and the control class inside the library's braces.
 * DescribeTypeLibrary returns the same output as a string.
 */
#include "platform/automation/TypeLibrary.h"

#include <cstdio>
#include <ostream>
#include <sstream>

namespace automation {

std::string FormatVersion(const TypeLibraryDescription& library) {
    return std::to_string(library.majorVersion) + '.' + std::to_string(library.minorVersion);
}

void PrintTypeLibrary(std::ostream& out, const TypeLibraryDescription& library) {
    char locale[16];
    // Formatted apart from the stream, whose number flags stay untouched. At least four digits are
    // written, so 0x409 prints as 0x0409, and a full eight digits still fit the buffer.
    std::snprintf(locale, sizeof locale, "0x%04X", static_cast<unsigned>(library.locale));
    out << "[ uuid(" << FormatUuid(library.uuid) << "), helpstring(";
    PrintQuoted(out, library.helpString);
    out << "), helpfile(";
    PrintQuoted(out, library.helpFile);
    out << "), version(" << FormatVersion(library) << "), lcid(" << locale << ')'
        << (library.isControlLibrary ? ", control" : "") << " ]\n";
    out << "library " << library.name << " {\n";
    // All four interface pointers, two here and two in the class, must be set, because they are
    // dereferenced directly.
    PrintInterface(out, *library.dispatchInterface);
    out << '\n';
    PrintInterface(out, *library.eventInterface);
    out << '\n';
    const CoClassDescription& coClass = library.coClass;
    out << "[ uuid(" << FormatUuid(coClass.uuid) << "), helpstring(";
    PrintQuoted(out, coClass.helpString);
    out << "), control ]\n";
    out << "coclass " << coClass.name << " {\n";
    out << "    [default] dispinterface " << coClass.defaultInterface->name << ";\n";
    out << "    [default, source] dispinterface " << coClass.defaultSourceInterface->name << ";\n";
    out << "};\n";
    out << "};\n";
}

std::string DescribeTypeLibrary(const TypeLibraryDescription& library) {
    std::ostringstream out;
    PrintTypeLibrary(out, library);
    return out.str();
}

}  // namespace automation
