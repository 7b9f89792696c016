/*
 * Turns permission references into allowed and denied command keys by walking the manifests depth
 * first. A reference leads either to a set, whose members are resolved in turn, or to one
 * permission, whose commands are appended as keys. One Resolver serves all references of a call,
 * so the record of expanded sets and the growing result carry over between them. The first unknown
 * manifest or permission ends the walk, and the partial result is not returned.
 */
#include "access/resolve.h"

#include <set>
#include <utility>

#include "access/command_key.h"

namespace acl {
namespace {

class Resolver {
 public:
  explicit Resolver(const ManifestTable& manifests) : manifests_(manifests) {}

  bool resolve(std::string_view reference, std::string_view context_manifest) {
    std::string_view manifest_key = context_manifest;
    std::string_view identifier = reference;
    // The last colon splits, so a manifest key may contain colons itself: "core:window:default"
    // gives manifest "core:window" and identifier "default".
    if (auto colon = reference.rfind(':'); colon != std::string_view::npos) {
      manifest_key = reference.substr(0, colon);
      identifier = reference.substr(colon + 1);
    }
    auto manifest = manifests_.find(manifest_key);
    if (manifest == manifests_.end()) return fail("unknown manifest \"" + std::string(manifest_key) + "\" in \"" +
                                                  std::string(reference) + "\"");
    const PermissionManifest& m = manifest->second;

    const PermissionSet* set = nullptr;
    // Sets are looked up before permissions, so a set hides a permission with the same identifier.
    // When the manifest has no default set, the default identifier is looked up like any other
    // name.
    if (identifier == default_set_identifier && m.default_set) {
      set = &*m.default_set;
    } else if (auto named = m.permission_sets.find(identifier); named != m.permission_sets.end()) {
      set = &named->second;
    }
    if (set != nullptr) {
      // A set reached twice (or through itself) adds nothing new.
      if (!expanded_.emplace(std::string(manifest_key), set->identifier).second) return true;
      // The set is recorded before its members are visited; recording it afterwards would let a
      // set that contains itself recurse without end.
      for (const std::string& member : set->permissions) {
        if (!resolve(member, manifest_key)) return false;
      }
      return true;
    }

    auto permission = m.permissions.find(identifier);
    if (permission == m.permissions.end()) {
      return fail("unknown permission \"" + std::string(identifier) + "\" in manifest \"" + std::string(manifest_key) + "\"");
    }
    collect(manifest_key, permission->second.commands.allow, result_.allowed);
    collect(manifest_key, permission->second.commands.deny, result_.denied);
    return true;
  }

  // Moves the result out, so it is good for one call at the end of the walk.
  ResolvedCommands take_result() { return std::move(result_); }
  ResolveError take_error() { return std::move(error_); }

 private:
  bool fail(std::string message) {
    error_.message = std::move(message);
    return false;
  }

  static void collect(std::string_view manifest_key, const std::vector<std::string>& commands,
                      std::vector<std::string>& out) {
    for (const std::string& c : commands) {
      if (manifest_key == app_manifest_key) {
        out.push_back(command_key(c));
      } else {
        std::string_view plugin = manifest_key;
        // Manifest "core:window" with command "close" gives "plugin:window|close".
        if (plugin.starts_with(core_manifest_prefix)) plugin.remove_prefix(core_manifest_prefix.size());
        out.push_back(command_key(plugin, c));
      }
    }
  }

  const ManifestTable& manifests_;
  std::set<std::pair<std::string, std::string>> expanded_;
  ResolvedCommands result_;
  ResolveError error_;
};

}  // namespace

std::variant<ResolvedCommands, ResolveError> resolve_permissions(const ManifestTable& manifests,
                                                                 std::span<const std::string> references) {
  Resolver resolver(manifests);
  for (const std::string& reference : references) {
    if (!resolver.resolve(reference, app_manifest_key)) return resolver.take_error();
  }
  return resolver.take_result();
}

}  // namespace acl
