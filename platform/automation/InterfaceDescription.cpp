/*
 * Writes an interface description as text in an object description language. PrintInterface puts
 * out the attributes and the header, then runs PrintMembers once for the properties and once for
 * the methods. Output goes straight to the caller's stream; DescribeInterface collects it in a
 * string instead.
 */
#include "platform/automation/InterfaceDescription.h"

#include <ostream>
#include <sstream>

namespace automation {
namespace {

// VarType::kEmpty becomes void because that is how a method without a result is described; the
// question mark is reached only by a value outside the enumerators.
std::string_view OdlTypeName(VarType type) {
    switch (type) {
        case VarType::kEmpty:
            return "void";
        case VarType::kI2:
            return "short";
        case VarType::kI4:
            return "long";
        case VarType::kBstr:
            return "BSTR";
        case VarType::kBool:
            return "VARIANT_BOOL";
    }
    return "?";
}

void PrintAttributes(std::ostream& out, const MemberDescription& member) {
    out << "[id(" << member.dispid << ')';
    if (!member.helpString.empty()) {
        out << ", helpstring(";
        PrintQuoted(out, member.helpString);
        out << ')';
    }
    out << "] ";
}

void PrintParams(std::ostream& out, std::span<const ParamDescription> params) {
    // Empty before the first parameter and a comma afterwards, so a method without parameters
    // prints just its parentheses.
    const char* separator = "";
    for (const ParamDescription& param : params) {
        out << separator << (param.isOut ? "[out] " : "") << OdlTypeName(param.type)
            << (param.isOut ? "* " : " ") << param.name;
        separator = ", ";
    }
}

void PrintMembers(std::ostream& out, const InterfaceDescription& description, MemberKind kind) {
    out << "    " << (kind == MemberKind::kProperty ? "properties:" : "methods:") << '\n';
    for (const MemberDescription& member : description.members) {
        // Each call filters the whole list for one kind, so members keep their described order
        // within a section, and a section without members still gets its heading.
        if (member.kind != kind) continue;
        out << "        ";
        PrintAttributes(out, member);
        out << OdlTypeName(member.type) << ' ' << member.name;
        if (kind == MemberKind::kMethod) {
            out << '(';
            PrintParams(out, member.params);
            out << ')';
        }
        out << ";\n";
    }
}

}  // namespace

std::string_view MemberKindName(MemberKind kind) noexcept {
    return kind == MemberKind::kProperty ? "property" : "method";
}

void PrintInterface(std::ostream& out, const InterfaceDescription& description) {
    out << "[ ";
    // Each optional attribute brings its own trailing comma, which works because helpstring always
    // follows, even when it is empty.
    if (!description.uuid.IsNull()) out << "uuid(" << FormatUuid(description.uuid) << "), ";
    if (description.hidden) out << "hidden, ";
    out << "helpstring(";
    PrintQuoted(out, description.helpString);
    out << ") ]\n";
    out << "dispinterface " << description.name << " {\n";
    PrintMembers(out, description, MemberKind::kProperty);
    PrintMembers(out, description, MemberKind::kMethod);
    out << "};\n";
}

void PrintQuoted(std::ostream& out, std::string_view text) {
    out << '"';
    for (const char c : text) {
        // The backslash keeps a quote inside the text from ending the literal early: a"b is
        // written as "a\"b".
        if (c == '"' || c == '\\') out << '\\';
        out << c;
    }
    out << '"';
}

std::string DescribeInterface(const InterfaceDescription& description) {
    std::ostringstream out;
    PrintInterface(out, description);
    return out.str();
}

}  // namespace automation
