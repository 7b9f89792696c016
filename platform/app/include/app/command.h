// One call from a page to native code, and the channel that answers it exactly once.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/result.h"
#include "app/window.h"

namespace app {

class Resolver {
 public:
  using Sink = std::function<void(bool ok, nlohmann::json value)>;
  explicit Resolver(Sink sink);

  // The first answer wins; later ones are dropped. Safe from any thread.
  void resolve(nlohmann::json value) const;
  void reject(nlohmann::json error) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

struct CommandCall {
  std::string name;
  nlohmann::json args;
  Window window;
  App app;
  Resolver resolver;
  // The calling frame as the engine reports it: whether it is the window's top frame, and its address.
  bool from_main_frame = true;
  std::string frame_url;
};

// Returns true when the call was taken over (and will be answered), false to leave it to the framework.
using CommandHandler = std::function<bool(CommandCall& call)>;

// The framework's argument reader. Errors are its invalid-arguments text naming the key and command.
Result<std::string> read_string_arg(const CommandCall& call, std::string_view key);
// The same rule without a copy: the text stays in call.args, valid while the call lives and its args are
// not changed.
Result<std::string_view> read_string_view_arg(const CommandCall& call, std::string_view key);
Result<std::optional<std::string>> read_optional_string_arg(const CommandCall& call, std::string_view key);
Result<std::optional<double>> read_optional_number_arg(const CommandCall& call, std::string_view key);
std::string invalid_args_error(std::string_view command, std::string_view key, std::string_view reason);
std::string command_not_found_error(std::string_view command);

}  // namespace app
