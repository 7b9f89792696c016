// The shell's commands, by name. Each command's module adds its rows here.
#pragma once

#include <span>

#include "shell/dispatch_command.h"

namespace shell {

std::span<const CommandEntry> command_table();

}  // namespace shell
