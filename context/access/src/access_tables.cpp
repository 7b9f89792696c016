/*
 * Turns the permission manifests into the tables that tie each command key to the windows and page
 * origins it is granted to. The manifests are built first, then resolved into allowed and denied
 * keys, and each key is stored with its own list of grants. The window and origin patterns are
 * compiled once per build and copied into those lists.
 */
#include "context_access/access_tables.h"

#include <string>
#include <vector>

#include <build_values.h>

#include <access/label_pattern.h>
#include <access/remote_origin_pattern.h>

#include "context_access/manifests.h"
#include "fatal.h"

namespace context {
namespace {

constexpr std::string_view granted_windows[] = {"main", "ravlo-battle-*", "private-*"};

std::vector<acl::LabelPattern> window_patterns() {
  std::vector<acl::LabelPattern> patterns;
  for (std::string_view text : granted_windows) {
    std::optional<acl::LabelPattern> p = acl::compile_glob_pattern(text);
    // The process ends here on a bad pattern, so the dereference on the next line always has a
    // value.
    if (!p) detail::fatal_stop("invalid built-in window pattern: " + std::string(text));
    patterns.push_back(std::move(*p));
  }
  return patterns;
}

acl::RemoteOriginPattern origin_pattern(const std::string& text) {
  std::optional<acl::RemoteOriginPattern> p = acl::parse_remote_origin_pattern(text);
  if (!p) detail::fatal_stop("invalid built-in origin pattern: " + text);
  return std::move(*p);
}

}  // namespace

acl::AccessControlTables build_access_control_tables() {
  acl::AccessControlTables tables;
  tables.manifests = build_manifest_table();
  tables.app_manifest_present = true;

  // Compiled once; every grant shares the three origin patterns.
  const std::vector<acl::CallerContext> contexts{
      acl::CallerContext::local(),
      acl::CallerContext::remote(origin_pattern(std::string("https://") + build_values::webapp_host)),
      acl::CallerContext::remote(origin_pattern(std::string("https://") + build_values::second_service_host)),
      acl::CallerContext::remote(origin_pattern(std::string("https://*.") + build_values::platform_domain)),
  };
  const std::vector<acl::LabelPattern> windows = window_patterns();

  // Each call makes a new list because every key owns its grants: four contexts give four grants,
  // each holding all three window patterns.
  auto grants = [&] {
    std::vector<acl::CommandGrant> list;
    list.reserve(contexts.size());
    for (const acl::CallerContext& context : contexts) {
      list.push_back(acl::CommandGrant{context, windows, {}, std::nullopt});
    }
    return list;
  };
  // Reads tables.manifests, so that field must be filled before this call.
  acl::ResolvedCommands commands = resolve_granted_commands(tables.manifests);
  for (std::string& key : commands.allowed) tables.allowed_commands.emplace(std::move(key), grants());
  for (std::string& key : commands.denied) tables.denied_commands.emplace(std::move(key), grants());
  return tables;
}

}  // namespace context
