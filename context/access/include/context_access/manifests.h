// The application's permission manifests and what its one grant resolves to.
#pragma once

#include <string>
#include <vector>

#include <access/manifest.h>
#include <access/resolve.h>

namespace context {

// The eleven manifests: "__app-acl__", "core" and the nine core plugins'.
acl::ManifestTable build_manifest_table();

// What the application grants: every allow permission of its own manifest and the default set of "core".
std::vector<std::string> granted_permission_references(const acl::ManifestTable& manifests);

// The command keys those permissions allow and deny, each list in byte order and each key once.
// A reference that does not resolve ends the process: the built-in manifests always resolve.
acl::ResolvedCommands resolve_granted_commands(const acl::ManifestTable& manifests);

}  // namespace context
