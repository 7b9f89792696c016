#include "shell/dispatch_command.h"

#include <exception>

#include "app/async_runtime.h"
#include "shell/commands.h"

namespace shell {

// A body that throws (a library it calls, an exhausted allocation) answers with what it threw; the event
// loop and the worker threads never see the exception.
void run_command_body(app::CommandCall& call, CommandBody body) {
  try {
    auto result = body(call);
    if (result)
      call.resolver.resolve(std::move(result.value()));
    else
      call.resolver.reject(result.error());
  } catch (const std::exception& e) {
    call.resolver.reject(call.name + ": " + e.what());
  } catch (...) {
    call.resolver.reject(call.name + ": failed");
  }
}

const CommandEntry* find_command(std::string_view name) {
  for (const CommandEntry& entry : command_table())
    if (entry.name == name) return &entry;
  return nullptr;
}

bool dispatch_command(app::CommandCall& call) {
  const CommandEntry* entry = find_command(call.name);
  if (!entry) return false;
  if (entry->run == CommandRun::AtOnce) {
    run_command_body(call, entry->body);
    return true;
  }
  app::spawn_task([call, body = entry->body]() mutable { run_command_body(call, body); });
  return true;
}

}  // namespace shell
