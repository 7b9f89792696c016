// Manifests whose permissions each name one command, as every manifest of this application does.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include <access/manifest.h>

namespace context::detail {

// An allow and a deny permission for each command; the default set, when given, lists its members in order.
acl::PermissionManifest command_manifest(std::span<const std::string_view> commands,
                                            std::optional<std::span<const std::string_view>> default_set);

// A manifest holding nothing but a default set.
acl::PermissionManifest set_only_manifest(std::span<const std::string_view> default_set);

void add_app_manifests(acl::ManifestTable& table);
void add_core_manifests(acl::ManifestTable& table);
void add_window_manifest(acl::ManifestTable& table);

}  // namespace context::detail
