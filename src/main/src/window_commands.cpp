// The page's control of its own window and of further panel windows on the panel's host. Both run as
// tasks: every window operation goes to the main thread and is awaited before the next one.
#include <build_values.h>

#include <array>

#include "bridge/bridge_script.h"
#include "shell/commands.h"
#include "shell/own_host_address.h"
#include "shell/window_ops.h"

namespace shell {
namespace {

using Answer = app::Result<nlohmann::json>;

Answer done(const app::Result<void>& result) {
  if (!result) return app::Error{result.error()};
  return nlohmann::json(nullptr);
}

Answer window_ctl(app::CommandCall& call) {
  auto op = app::read_string_arg(call, "op");
  if (!op) return app::Error{op.error()};
  // Both numbers are read for every op, so a wrong type is refused whatever the op.
  auto width = app::read_optional_number_arg(call, "width");
  if (!width) return app::Error{width.error()};
  auto height = app::read_optional_number_arg(call, "height");
  if (!height) return app::Error{height.error()};

  auto which = parse_window_op(op.value());
  if (!which) return app::Error{"ravlo_window_ctl: unknown op"};
  const app::Window& w = call.window;
  switch (*which) {
    case WindowOp::Size: {
      // A full-screen or maximised window would ignore the new size.
      (void)w.set_fullscreen(false);
      (void)w.unmaximize();
      auto [cx, cy] = clamp_window_size(width.value(), height.value(), kResizeLimits);
      auto sized = w.set_size(cx, cy);
      if (!sized) return app::Error{sized.error()};
      (void)w.center_for_size(cx, cy);
      return nlohmann::json(nullptr);
    }
    case WindowOp::Close:
      return done(w.close());
    case WindowOp::Front:
      (void)w.show();
      return done(w.set_focus());
    case WindowOp::Framed:
      return done(w.set_decorations(true));
    case WindowOp::Frameless:
      return done(w.set_decorations(false));
    case WindowOp::Maximize:
      return done(w.maximize());
    case WindowOp::Fullscreen:
      return done(w.set_fullscreen(true));
  }
  return app::Error{"ravlo_window_ctl: unknown op"};
}

// A failed creation, as the page sees it.
std::string window_error_text(const std::string& error) { return error; }

Answer open_window(app::CommandCall& call) {
  auto address = app::read_string_arg(call, "url");
  if (!address) return app::Error{address.error()};
  auto width = app::read_optional_number_arg(call, "width");
  if (!width) return app::Error{width.error()};
  auto height = app::read_optional_number_arg(call, "height");
  if (!height) return app::Error{height.error()};
  auto label_arg = app::read_optional_string_arg(call, "label");
  if (!label_arg) return app::Error{label_arg.error()};
  auto title = app::read_optional_string_arg(call, "title");
  if (!title) return app::Error{title.error()};

  auto accepted = accept_own_host_address(address.value(), build_values::panel_address);
  if (auto* refusal = std::get_if<AddressRefusal>(&accepted)) {
    switch (*refusal) {
      case AddressRefusal::NoPanelAddress: return app::Error{"ravlo_open_window: no panel address"};
      case AddressRefusal::BadAddress: return app::Error{"ravlo_open_window: bad address"};
      case AddressRefusal::ForeignHost: return app::Error{"ravlo_open_window: foreign host refused"};
    }
  }
  const url::Url& target = std::get<url::Url>(accepted);

  std::string label = clean_window_label(label_arg.value());
  if (auto existing = call.app.get_window(label)) {
    // An open window keeps its address, size and title; it only comes to the front.
    (void)existing->show();
    (void)existing->set_focus();
    return nlohmann::json(nullptr);
  }

  auto [cx, cy] = clamp_window_size(width.value(), height.value(), kNewWindowLimits);
  app::WindowOptions options;
  options.label = std::move(label);
  options.url = app::WindowUrl::external(std::string(target.href()));
  options.title = title.value() ? *title.value() : std::string(kDefaultWindowTitle);
  options.width = cx;
  options.height = cy;
  options.focused = true;
  options.initialization_script = further_window_script(build_values::panel_address, bridge_script());
  auto built = call.app.build_window(std::move(options));
  if (!built) return app::Error{window_error_text(built.error())};
  (void)built.value().set_focus();
  return nlohmann::json(nullptr);
}

const std::array<CommandEntry, 2> kRows{{
    {"ravlo_window_ctl", CommandRun::Task, window_ctl},
    {"ravlo_open_window", CommandRun::Task, open_window},
}};

}  // namespace

std::span<const CommandEntry> window_commands() { return kRows; }

}  // namespace shell
