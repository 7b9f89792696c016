// Permission manifests: what each plugin (and the application itself) offers to grant or refuse.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace acl {

// Key of the application's own manifest in the ManifestTable.
inline constexpr std::string_view app_manifest_key = "__app-acl__";
// Manifests of the framework's core plugins are keyed by this prefix and the plugin name.
inline constexpr std::string_view core_manifest_prefix = "core:";
// Identifier of a manifest's default set, as named in set members ("core:app:default").
inline constexpr std::string_view default_set_identifier = "default";

using PermissionId = std::string;

struct CommandLists {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

struct ScopeLists {
  std::optional<std::vector<nlohmann::json>> allow;
  std::optional<std::vector<nlohmann::json>> deny;
};

struct Permission {
  PermissionId identifier;
  std::optional<std::string> description;
  CommandLists commands;
  ScopeLists scope;
  std::optional<std::vector<std::string>> platforms;
  std::optional<std::uint64_t> version;
};

struct PermissionSet {
  std::string identifier;
  std::string description;
  // Member names in their fixed order: a bare identifier of the same manifest,
  // or manifest key + ":" + identifier for an entry of another manifest.
  std::vector<std::string> permissions;
};

struct PermissionManifest {
  std::optional<PermissionSet> default_set;
  std::map<PermissionId, Permission, std::less<>> permissions;
  std::map<std::string, PermissionSet, std::less<>> permission_sets;
  std::optional<nlohmann::json> global_scope_schema;
};

// std::string orders by unsigned bytes, the shorter key first on a common prefix.
using ManifestTable = std::map<std::string, PermissionManifest, std::less<>>;

enum class PermissionKind { allow, deny };

// "allow-"/"deny-" followed by the command name with every "_" turned into "-".
PermissionId permission_identifier(PermissionKind kind, std::string_view command);

// The permission that grants (allow) or refuses (deny) exactly one command, named by the rule above.
Permission single_command_permission(PermissionKind kind, std::string_view command);

}  // namespace acl
