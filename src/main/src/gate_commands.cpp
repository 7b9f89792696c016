#include "shell/commands.h"

namespace shell {

// Rows are added here as the gate commands are built.
std::span<const CommandEntry> gate_commands() { return {}; }

}  // namespace shell
