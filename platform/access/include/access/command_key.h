// The key under which a command is looked up in the command tables.
#pragma once

#include <string>
#include <string_view>

namespace acl {

inline constexpr std::string_view plugin_key_prefix = "plugin:";

// An application command: its name exactly as the page invokes it.
std::string command_key(std::string_view app_command);

// A plugin command: "plugin:" + plugin + "|" + command.
std::string command_key(std::string_view plugin, std::string_view command);

// True for keys of the "plugin:" form; every other key names an application command.
bool is_plugin_command_key(std::string_view key);

}  // namespace acl
