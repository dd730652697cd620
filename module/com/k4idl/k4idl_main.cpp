// k4idl, a build tool that runs on the build machine: writes the sources of XVekK4.dll's
// resources from the control's one interface description and the module's version.
//   k4idl idl OUTPUT       the type library in the object description language, as widl
//                          compiles it
//   k4idl rc OUTPUT TLB    the resource script: TYPELIB 1 from TLB, the version resource
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>

#include "control/XVekK4TypeLib.h"
#include "resources/VersionInfo.h"

namespace {

// What the library's text takes from the system's own headers, which widl would
// otherwise need: the base types by the names that widl maps to VT_BOOL and VT_BSTR,
// and the two base interfaces, which the library takes from stdole2.tlb.
constexpr std::string_view kSystemDeclarations =
    "typedef short VARIANT_BOOL;\n"
    "typedef unsigned short *BSTR;\n"
    "[object, uuid(00000000-0000-0000-C000-000000000046)] interface IUnknown { }\n"
    "[object, uuid(00020400-0000-0000-C000-000000000046)] interface IDispatch : IUnknown { }\n"
    "\n";
constexpr std::string_view kStandardImport = "    importlib(\"stdole2.tlb\");\n";

// widl (of wine 8) refuses a help string on the property of a dispatch interface, which
// the object description language allows: the properties go without theirs.
std::string WithoutPropertyHelpStrings(const std::string& library) {
    static const std::regex helpString(R"(, helpstring\("(?:[^"\\]|\\.)*"\))");
    std::istringstream lines(library);
    std::string result;
    bool inProperties = false;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
        const std::string_view keyword = std::string_view(line).substr(indent);
        if (keyword == "properties:") inProperties = true;
        if (keyword == "methods:") inProperties = false;
        result += inProperties ? std::regex_replace(line, helpString, "") : line;
        result += '\n';
    }
    return result;
}

std::string IdlText() {
    std::string library = WithoutPropertyHelpStrings(xvekk4::DescribeTypeLibrary());
    // The import goes first inside the library's block.
    const std::size_t block = library.find("library ");
    const std::size_t open = block == std::string::npos ? block : library.find("{\n", block);
    if (open == std::string::npos) throw std::runtime_error("the library text has no block");
    library.insert(open + 2, kStandardImport);
    return std::string(kSystemDeclarations) + library;
}

std::string Dotted(const std::array<std::uint16_t, 4>& version, char separator) {
    std::ostringstream text;
    text << version[0] << separator << version[1] << separator << version[2] << separator
         << version[3];
    return text.str();
}

// A resource script string: backslashes and quotes doubled as the compiler reads them.
std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += "\"\"";
        else if (c == '\\')
            quoted += "\\\\";
        else
            quoted += c;
    }
    return quoted + '"';
}

std::string ResourceText(std::string_view typeLibraryFile) {
    const resources::VersionInfo& version = resources::kModuleVersion;
    char translation[16];
    std::snprintf(translation, sizeof translation, "%04X%04X", version.language, version.codePage);
    std::ostringstream text;
    text << "#include <winver.h>\n\n"
         << "1 TYPELIB " << Quoted(typeLibraryFile) << "\n\n"
         << "VS_VERSION_INFO VERSIONINFO\n"
         << "FILEVERSION " << Dotted(version.fileVersion, ',') << '\n'
         << "PRODUCTVERSION " << Dotted(version.productVersion, ',') << '\n'
         << "FILEFLAGSMASK VS_FFI_FILEFLAGSMASK\nFILEFLAGS 0\nFILEOS VOS_NT_WINDOWS32\n"
         << "FILETYPE VFT_DLL\nFILESUBTYPE VFT2_UNKNOWN\n"
         << "BEGIN\n    BLOCK \"StringFileInfo\"\n    BEGIN\n"
         << "        BLOCK \"" << translation << "\"\n        BEGIN\n"
         << "            VALUE \"FileDescription\", " << Quoted(version.fileDescription) << '\n'
         << "            VALUE \"FileVersion\", " << Quoted(Dotted(version.fileVersion, '.'))
         << '\n'
         << "            VALUE \"ProductName\", " << Quoted(version.productName) << '\n'
         << "            VALUE \"ProductVersion\", " << Quoted(Dotted(version.productVersion, '.'))
         << '\n';
    if (version.selfRegistering) text << "            VALUE \"OLESelfRegister\", \"\"\n";
    text << "        END\n    END\n    BLOCK \"VarFileInfo\"\n    BEGIN\n"
         << "        VALUE \"Translation\", 0x" << std::hex << version.language << ", 0x"
         << version.codePage << "\n    END\nEND\n";
    return text.str();
}

int Write(const char* path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        std::cerr << "k4idl: cannot write " << path << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view what = argc > 1 ? argv[1] : "";
    try {
        if (what == "idl" && argc == 3) return Write(argv[2], IdlText());
        if (what == "rc" && argc == 4) return Write(argv[2], ResourceText(argv[3]));
    } catch (const std::exception& error) {
        std::cerr << "k4idl: " << error.what() << '\n';
        return 1;
    }
    std::cerr << "usage: k4idl idl OUTPUT | k4idl rc OUTPUT TLB\n";
    return 2;
}
