#include "shell/commands.h"

#include <array>

namespace shell {

std::span<const CommandEntry> command_table() {
  // Names are compared byte for byte: no case folding, trimming or prefixes.
  static const std::array<CommandEntry, 0> table{};
  return table;
}

}  // namespace shell
