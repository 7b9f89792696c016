/*
 * Assembles the manifest table and works out which commands the application's grant covers. The
 * grant is first written as a list of permission references, which the resolver expands into
 * command keys against the same table.
 */
#include "context_access/manifests.h"

#include <algorithm>
#include <variant>


#include "fatal.h"
#include "manifest_builder.h"

namespace context {

acl::ManifestTable build_manifest_table() {
  acl::ManifestTable table;
  detail::add_app_manifests(table);
  detail::add_core_manifests(table);
  detail::add_window_manifest(table);
  return table;
}

std::vector<std::string> granted_permission_references(const acl::ManifestTable& manifests) {
  // Starts with the core default set, then adds the application's own identifiers without a
  // prefix. Twenty application commands give 21 references.
  std::vector<std::string> references{"core:default"};
  auto app = manifests.find(acl::app_manifest_key);
  if (app == manifests.end()) return references;
  for (const auto& [id, permission] : app->second.permissions) {
    if (!permission.commands.allow.empty()) references.push_back(id);
  }
  return references;
}

namespace {

void sort_unique(std::vector<std::string>& keys) {
  // std::unique drops only neighbouring duplicates, so sorting must come first: b, a, b becomes a,
  // b, b and then a, b.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

}  // namespace

acl::ResolvedCommands resolve_granted_commands(const acl::ManifestTable& manifests) {
  auto resolved = acl::resolve_permissions(manifests, granted_permission_references(manifests));
  // fatal_stop does not return, so the std::get below is reached only when the variant holds
  // commands.
  if (const auto* error = std::get_if<acl::ResolveError>(&resolved)) {
    detail::fatal_stop("invalid built-in permissions: " + error->message);
  }
  acl::ResolvedCommands commands = std::move(std::get<acl::ResolvedCommands>(resolved));
  sort_unique(commands.allowed);
  sort_unique(commands.denied);
  return commands;
}

}  // namespace context
