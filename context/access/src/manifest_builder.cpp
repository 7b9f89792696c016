/*
 * Builds manifests from plain lists of command names. One builder makes an allow and a deny
 * permission for every command and may attach a default set; the other makes a manifest with a
 * default set alone. Both hand their members to the same helper, which copies the names into owned
 * strings.
 */
#include "manifest_builder.h"

namespace context::detail {
namespace {

acl::PermissionSet default_permission_set(std::span<const std::string_view> members) {
  acl::PermissionSet set;
  set.identifier = std::string(acl::default_set_identifier);
  set.permissions.assign(members.begin(), members.end());
  return set;
}

}  // namespace

acl::PermissionManifest command_manifest(std::span<const std::string_view> commands,
                                            std::optional<std::span<const std::string_view>> default_set) {
  acl::PermissionManifest manifest;
  for (acl::PermissionKind kind : {acl::PermissionKind::allow, acl::PermissionKind::deny}) {
    for (std::string_view command : commands) {
      acl::Permission p = acl::single_command_permission(kind, command);
      std::string id = p.identifier;
      // The key is a separate copy, so the stored permission keeps its own identifier after the
      // move. Four commands give eight entries.
      manifest.permissions.emplace(std::move(id), std::move(p));
    }
  }
  if (default_set) manifest.default_set = default_permission_set(*default_set);
  return manifest;
}

acl::PermissionManifest set_only_manifest(std::span<const std::string_view> default_set) {
  acl::PermissionManifest manifest;
  manifest.default_set = default_permission_set(default_set);
  return manifest;
}

}  // namespace context::detail
