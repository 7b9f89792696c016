#include "shell/commands.h"

namespace shell {

// Rows are added here as the window commands are built.
std::span<const CommandEntry> window_commands() { return {}; }

}  // namespace shell
