#include "shell/commands.h"

namespace shell {

// Rows are added here as the update commands are built.
std::span<const CommandEntry> update_commands() { return {}; }

}  // namespace shell
