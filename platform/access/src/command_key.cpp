/*
 * Builds the text keys that name commands in the access tables, and tells plugin keys from bare
 * ones by prefix alone.
 */
#include "access/command_key.h"

namespace acl {

std::string command_key(std::string_view app_command) { return std::string(app_command); }

// Plugin "window" with command "close" ends in "window|close".
std::string command_key(std::string_view plugin, std::string_view command) {
  std::string key;
  key.reserve(plugin_key_prefix.size() + plugin.size() + 1 + command.size());
  key.append(plugin_key_prefix).append(plugin).append(1, '|').append(command);
  return key;
}

bool is_plugin_command_key(std::string_view key) { return key.starts_with(plugin_key_prefix); }

}  // namespace acl
