// The framework's own plugins. Of their commands only the app plugin's identity queries and the event
// plugin are built; any other core command that passes the access check is answered as not found.
#include <cctype>

#include "app/builder.h"
#include "core.h"

namespace app {
namespace {

// Event names keep to letters, digits and "-/:_", so that they can never break out of a script.
bool valid_event_name(std::string_view name) {
  // An empty name would pass the loop below, so it is refused first.
  if (name.empty()) return false;
  // The characters are read as unsigned because isalnum is undefined for negative values, which
  // bytes of UTF-8 text can be where char is signed.
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_') return false;
  return true;
}

Result<std::string> read_event(const CommandCall& call) {
  auto event = read_string_arg(call, "event");
  if (!event) return event;
  if (!valid_event_name(event.value())) return Error{"invalid event name: " + event.value()};
  return event;
}

Result<std::int64_t> read_id(const CommandCall& call, std::string_view key) {
  // When the arguments are not an object, end() stands for "not found", so one test covers both
  // cases.
  auto it = call.args.is_object() ? call.args.find(key) : call.args.end();
  if (it == call.args.end()) return Error{invalid_args_error(call.name, key, "missing required key " + std::string(key))};
  // Accepts signed and unsigned JSON integers; 3.0 is stored as a float and refused.
  if (!it->is_number_integer()) return Error{invalid_args_error(call.name, key, "invalid type: expected an integer")};
  return it->get<std::int64_t>();
}

// A missing payload becomes JSON null, so an event can be emitted without one.
nlohmann::json payload_of(const CommandCall& call) {
  auto it = call.args.is_object() ? call.args.find("payload") : call.args.end();
  return it == call.args.end() ? nlohmann::json() : *it;
}

// Each query is answered straight from the context in core; an unknown command is rejected under
// its full name, prefix included.
void run_app_plugin(const AppCore& core, std::string_view command, CommandCall& call) {
  const auto& ctx = core.context;
  if (command == "name") return call.resolver.resolve(ctx.package_info.name);
  if (command == "version") return call.resolver.resolve(ctx.package_info.version.to_string());
  if (command == "identifier") return call.resolver.resolve(ctx.config.identifier);
  if (command == "morva_version") return call.resolver.resolve(std::string(framework_version));
  call.resolver.reject(command_not_found_error(call.name));
}

void run_event_plugin(const std::shared_ptr<AppCore>& core, std::string_view command, CommandCall& call) {
  auto& window = *call.window.impl();
  if (command == "listen" || command == "unlisten") {
    auto event = read_event(call);
    if (!event) return call.resolver.reject(event.error());
    // The id comes under "handler" when listening and under "eventId" when unlistening. Listening
    // answers with that same id, which the page can hand back later to stop.
    auto id = read_id(call, command == "listen" ? "handler" : "eventId");
    if (!id) return call.resolver.reject(id.error());
    if (command == "listen") {
      // Events are delivered into the window's top frame; a sub-frame listening would have the document that
      // holds it receive them.
      if (!call.from_main_frame) return call.resolver.reject("events are delivered to the top frame only");
      // The ids form a set, so listening twice with one id stores it once and a single unlisten
      // removes it.
      window.listeners[event.value()].insert(id.value());
      return call.resolver.resolve(id.value());
    }
    auto it = window.listeners.find(event.value());
    if (it != window.listeners.end()) {
      it->second.erase(id.value());
      // The empty entry must go too: delivery checks just whether the event has an entry, so an
      // empty set would keep the script running in this window. Unlistening an unknown event or id
      // still succeeds.
      if (it->second.empty()) window.listeners.erase(it);
    }
    return call.resolver.resolve(nullptr);
  }
  if (command == "emit" || command == "emit_to") {
    auto event = read_event(call);
    if (!event) return call.resolver.reject(event.error());
    // Stays empty for "emit", which reaches every window listening for the event; "emit_to" fills
    // it with one window's label.
    std::optional<std::string> target;
    if (command == "emit_to") {
      auto t = read_string_arg(call, "target");
      if (!t) return call.resolver.reject(t.error());
      target = t.value();
    }
    // Delivery reports nothing back, so a target that matches no window still resolves with null.
    deliver_event(*core, event.value(), payload_of(call), target);
    return call.resolver.resolve(nullptr);
  }
  call.resolver.reject(command_not_found_error(call.name));
}

}  // namespace

// Splits the call's name at the first bar and hands it to the plugin: "plugin:event|listen" gives
// plugin "event" and command "listen". The name must begin with "plugin:", since those seven
// characters are dropped without a check.
void run_core_plugin(const std::shared_ptr<AppCore>& core, CommandCall& call) {
  std::string_view name(call.name);
  name.remove_prefix(std::string_view("plugin:").size());
  auto bar = name.find('|');
  if (bar == std::string_view::npos) return call.resolver.reject(command_not_found_error(call.name));
  auto plugin = name.substr(0, bar);
  auto command = name.substr(bar + 1);
  if (plugin == "app") return run_app_plugin(*core, command, call);
  if (plugin == "event") return run_event_plugin(core, command, call);
  call.resolver.reject(command_not_found_error(call.name));
}

}  // namespace app
