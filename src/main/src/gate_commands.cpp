// Signals from the application's own page (gate, ready) and the start of a further copy of the shell.
#include <build_values.h>

#include <array>

#include "shell/commands.h"
#include "shell/further_copy.h"
#include "shell/own_host_address.h"
#include "shell/own_page.h"

namespace shell {
namespace {

using Answer = app::Result<nlohmann::json>;

Answer gate(app::CommandCall& call) {
  if (!is_own_page(call)) return app::Error{"gate: not the application's own page"};
  auto shown = call.window.show();
  if (!shown) return app::Error{shown.error()};
  return nlohmann::json(nullptr);
}

Answer app_ready(app::CommandCall& call) {
  if (!is_own_page(call)) return app::Error{"ready: not the application's own page"};
  return nlohmann::json(nullptr);
}

Answer open_app_window(app::CommandCall& call) {
  auto address = app::read_string_arg(call, "url");
  if (!address) return app::Error{address.error()};
  auto accepted = accept_own_host_address(address.value(), build_values::panel_address);
  if (auto* refusal = std::get_if<AddressRefusal>(&accepted)) {
    switch (*refusal) {
      case AddressRefusal::NoPanelAddress: return app::Error{"ravlo_open_app_window: no panel address"};
      case AddressRefusal::BadAddress: return app::Error{"bad address"};
      case AddressRefusal::ForeignHost: return app::Error{"foreign host refused"};
    }
  }
  auto program = own_executable_path();
  if (!program) return app::Error{program.error()};
  // The normalised form, never the page's own text: the copy checks it again as its start address.
  auto started = start_detached(program.value(), {std::string(std::get<url::Url>(accepted).href())});
  if (!started) return app::Error{started.error()};
  return nlohmann::json(nullptr);
}

const std::array<CommandEntry, 4> kRows{{
    {"ravlo_gate_open", CommandRun::AtOnce, gate},
    {"ravlo_gate_show", CommandRun::AtOnce, gate},
    {"ravlo_app_ready", CommandRun::AtOnce, app_ready},
    {"ravlo_open_app_window", CommandRun::AtOnce, open_app_window},
}};

}  // namespace

std::span<const CommandEntry> gate_commands() { return kRows; }

}  // namespace shell
