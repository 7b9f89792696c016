// The shell's only command handler: finds the command by name, reads its arguments, runs it at once on
// the main thread or as a task on the worker pool, and answers the call exactly once.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "app/command.h"
#include "app/result.h"

namespace shell {

// A command's body: its answer, or its error text.
using CommandBody = app::Result<nlohmann::json> (*)(app::CommandCall& call);

enum class CommandRun { AtOnce, Task };

struct CommandEntry {
  std::string_view name;
  CommandRun run;
  CommandBody body;
};

// Nothing when the name is not one of the shell's commands (compared byte for byte).
const CommandEntry* find_command(std::string_view name);

// Runs one body and answers the call with its result, its error text, or what it threw.
void run_command_body(app::CommandCall& call, CommandBody body);

// False when the call is not the shell's: the framework then answers it as not found.
bool dispatch_command(app::CommandCall& call);

}  // namespace shell
