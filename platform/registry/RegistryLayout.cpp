/*
 * Builds the keys for classes, ProgIDs, type libraries and interfaces, and looks up a ProgID's
 * class ID and a class's module through the same builders. The builders join names without
 * checking them; a malformed key is rejected when it reaches RegistryTree::Set.
 */
#include "platform/registry/RegistryLayout.h"

namespace platform::registry {
namespace {

std::string Join(std::string key, std::string_view subkey) {
    // An empty subkey adds no "\", since a key that ends in one is malformed. "CLSID\{x}" with
    // "ProgID" gives CLSID\{x}\ProgID.
    if (!subkey.empty()) key.append(1, '\\').append(subkey);
    return key;
}

}  // namespace

std::string ClassKey(std::string_view clsid, std::string_view subkey) {
    return Join("CLSID\\" + std::string(clsid), subkey);
}

std::string ProgIdKey(std::string_view progId, std::string_view subkey) {
    return Join(std::string(progId), subkey);
}

std::string TypeLibKey(std::string_view libid, std::string_view version, std::string_view subkey) {
    return Join("TypeLib\\" + std::string(libid) + '\\' + std::string(version), subkey);
}

std::string InterfaceKey(std::string_view iid, std::string_view subkey) {
    return Join("Interface\\" + std::string(iid), subkey);
}

std::optional<std::string> FindClassOfProgId(const RegistryTree& tree, std::string_view progId) {
    if (!IsValidKey(progId)) return std::nullopt;
    return tree.Get(ProgIdKey(progId, "CLSID"));
}

std::optional<std::filesystem::path> FindInprocServer(const RegistryTree& tree,
                                                      std::string_view clsid) {
    if (!IsValidKey(clsid)) return std::nullopt;
    const std::optional<std::string> module = tree.Get(ClassKey(clsid, kInprocServer));
    // An entry with an empty path counts as no server.
    if (!module || module->empty()) return std::nullopt;
    return std::filesystem::path(*module);
}

}  // namespace platform::registry
