// Resolving permission references against the manifests into command keys, done once when the
// application's tables are built; nothing consults the manifests per call.
#pragma once

#include <span>
#include <string>
#include <variant>
#include <vector>

#include "access/manifest.h"

namespace acl {

struct ResolvedCommands {
  std::vector<std::string> allowed;  // command keys, in resolution order (may repeat)
  std::vector<std::string> denied;
};

struct ResolveError {
  std::string message;
};

// Each reference is a bare identifier of the application's manifest, or
// manifest key + ":" + identifier (a permission, a named set, or "default" for the default set).
// Set members without a colon name entries of the set's own manifest.
// Keys of the application's manifest are the bare command; of any other manifest,
// "plugin:" + its key without the "core:" prefix + "|" + command.
std::variant<ResolvedCommands, ResolveError> resolve_permissions(const ManifestTable& manifests,
                                                                 std::span<const std::string> references);

}  // namespace acl
