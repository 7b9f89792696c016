// The resolved access-control tables that judge every command call from a page.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "access/command_grant.h"
#include "access/manifest.h"

namespace acl {

// Keyed by command_key; std::string orders by unsigned bytes. std::less<> allows lookup by string_view.
using AllowedCommandTable = std::map<std::string, std::vector<CommandGrant>, std::less<>>;
using DeniedCommandTable = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

struct ResolvedScope {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

// Scope values handed to a command, by the grant's scope_id.
using CommandScopeTable = std::map<std::uint64_t, ResolvedScope>;
// Scope values of a whole plugin, by manifest key.
using GlobalScopeTable = std::map<std::string, ResolvedScope, std::less<>>;

struct AccessControlTables {
  ManifestTable manifests;
  AllowedCommandTable allowed_commands;
  DeniedCommandTable denied_commands;
  CommandScopeTable command_scopes;
  GlobalScopeTable global_scopes;
  // True when the application declares permissions for its own commands.
  bool app_manifest_present = false;
};

}  // namespace acl
