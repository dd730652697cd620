// Where the registry keeps classes, ProgIDs, type libraries and interfaces: the key
// names that the modules write and the hosts read. Identifiers are given in their
// registry spelling "{...}".
//   CLSID\{clsid}=type name
//   CLSID\{clsid}\InprocServer32=module path          \ThreadingModel=Apartment
//   CLSID\{clsid}\ProgID, \Control, \MiscStatus\1, \ToolboxBitmap32, \TypeLib, \Version
//   <ProgID>=type name,  <ProgID>\CLSID={clsid}
//   TypeLib\{libid}\<major.minor>=help string          \<lcid>\linux=module path,
//                                                       \FLAGS, \HELPDIR
//   Interface\{iid}=name,  Interface\{iid}\TypeLib={libid}  \TypeLib\Version
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/Registry.h"

namespace platform::registry {

inline constexpr std::string_view kInprocServer = "InprocServer32";
inline constexpr std::string_view kThreadingModel = "InprocServer32\\ThreadingModel";

// "CLSID\{clsid}", "CLSID\{clsid}\<subkey>".
std::string ClassKey(std::string_view clsid, std::string_view subkey = {});
// The ProgID's own key, at the top of the tree.
std::string ProgIdKey(std::string_view progId, std::string_view subkey = {});
// "TypeLib\{libid}\<version>".
std::string TypeLibKey(std::string_view libid, std::string_view version,
                       std::string_view subkey = {});
std::string InterfaceKey(std::string_view iid, std::string_view subkey = {});

// The class ID registered for `progId`, if any.
std::optional<std::string> FindClassOfProgId(const RegistryTree& tree, std::string_view progId);
// The module that serves `clsid` in process, if any.
std::optional<std::filesystem::path> FindInprocServer(const RegistryTree& tree,
                                                      std::string_view clsid);

}  // namespace platform::registry
