#include "shell/commands.h"

namespace shell {

// Rows are added here as the speech commands are built.
std::span<const CommandEntry> speech_commands() { return {}; }

}  // namespace shell
