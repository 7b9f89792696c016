// The shell's commands, by name. Each command module gives its own rows.
#pragma once

#include <span>

#include "shell/dispatch_command.h"

namespace shell {

std::span<const CommandEntry> command_table();

// One per module (speech, window, gate and further copy, update, sign-in).
std::span<const CommandEntry> speech_commands();
std::span<const CommandEntry> window_commands();
std::span<const CommandEntry> gate_commands();
std::span<const CommandEntry> update_commands();
std::span<const CommandEntry> signin_commands();

}  // namespace shell
