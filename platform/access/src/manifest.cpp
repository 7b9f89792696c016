/*
 * Builds a permission that allows or denies exactly one command.
 */
#include "access/manifest.h"

namespace acl {

PermissionId permission_identifier(PermissionKind kind, std::string_view command) {
  PermissionId id(kind == PermissionKind::allow ? "allow-" : "deny-");
  id.reserve(id.size() + command.size());
  // Only the identifier is rewritten: allowing "read_file" gives "allow-read-file", while the
  // permission's command list keeps "read_file".
  for (char c : command) id.push_back(c == '_' ? '-' : c);
  return id;
}

Permission single_command_permission(PermissionKind kind, std::string_view command) {
  Permission p;
  p.identifier = permission_identifier(kind, command);
  (kind == PermissionKind::allow ? p.commands.allow : p.commands.deny).emplace_back(command);
  return p;
}

}  // namespace acl
