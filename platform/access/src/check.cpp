/*
 * Decides whether a command may run for a given window, web view and page origin. The denied table
 * is consulted first, then the grants listed for the command are narrowed by origin kind, label
 * and URL pattern. The surviving grants are returned as pointers into the tables, so the tables
 * must outlive the selection.
 */
#include "access/check.h"

#include "access/command_key.h"

namespace acl {
namespace {

bool any_matches(const std::vector<LabelPattern>& patterns, std::string_view label) {
  for (const LabelPattern& p : patterns) {
    if (p.matches(label)) return true;
  }
  return false;
}

// The cheap half first: whether the grant's kind of origin is the page's.
bool same_kind(const CallerContext& context, const PageOrigin& origin) { return context.is_local() == origin.is_local(); }

// Relies on same_kind having passed: a local grant is accepted here without a look at the origin.
bool context_matches(const CallerContext& context, const PageOrigin& origin) {
  if (context.is_local()) return true;
  const url::Url* page = origin.remote_url();
  return page != nullptr && context.remote_origin()->origin.matches(*page);
}

}  // namespace

std::optional<SelectedGrants> check_command_access(const AccessControlTables& tables, std::string_view command,
                                                   std::string_view window_label, std::string_view webview_label,
                                                   const PageOrigin& origin) {
  // An empty selection still means permitted, so callers must test the optional and not whether it
  // holds grants.
  if (command == channel_fetch_command) return SelectedGrants{};
  // Without an application manifest, local pages may call any bare command; plugin commands and
  // remote pages still need a grant.
  if (!tables.app_manifest_present && origin.is_local() && !is_plugin_command_key(command)) return SelectedGrants{};

  if (tables.denied_commands.find(command) != tables.denied_commands.end()) return std::nullopt;
  auto entry = tables.allowed_commands.find(command);
  if (entry == tables.allowed_commands.end()) return std::nullopt;

  SelectedGrants selected;
  for (const CommandGrant& grant : entry->second) {
    // Labels before the URL pattern: they are cheaper, and both must hold.
    if (!same_kind(grant.context, origin)) continue;
    // One matching label is enough, either the web view's or the window's.
    if (!any_matches(grant.webviews, webview_label) && !any_matches(grant.windows, window_label)) continue;
    if (!context_matches(grant.context, origin)) continue;
    selected.push_back(&grant);
  }
  if (selected.empty()) return std::nullopt;
  return selected;
}

std::string refusal_text(std::string_view command) {
  std::string text("Command ");
  text.append(command).append(" not allowed by ACL");
  return text;
}

}  // namespace acl
