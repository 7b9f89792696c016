#include "shell/dispatch_command.h"

#include <array>

#include "app/async_runtime.h"
#include "shell/commands.h"

namespace shell {
namespace {

void answer(app::CommandCall& call, app::Result<nlohmann::json> result) {
  if (result)
    call.resolver.resolve(std::move(result.value()));
  else
    call.resolver.reject(result.error());
}

}  // namespace

const CommandEntry* find_command(std::string_view name) {
  for (const CommandEntry& entry : command_table())
    if (entry.name == name) return &entry;
  return nullptr;
}

bool dispatch_command(app::CommandCall& call) {
  const CommandEntry* entry = find_command(call.name);
  if (!entry) return false;
  if (entry->run == CommandRun::AtOnce) {
    answer(call, entry->body(call));
    return true;
  }
  app::spawn_task([call, body = entry->body]() mutable { answer(call, body(call)); });
  return true;
}

}  // namespace shell
