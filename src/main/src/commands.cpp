#include "shell/commands.h"

#include <vector>

namespace shell {

std::span<const CommandEntry> command_table() {
  static const std::vector<CommandEntry> table = [] {
    std::vector<CommandEntry> all;
    for (auto part : {speech_commands(), window_commands(), gate_commands(), update_commands(), signin_commands()})
      all.insert(all.end(), part.begin(), part.end());
    return all;
  }();
  return table;
}

}  // namespace shell
