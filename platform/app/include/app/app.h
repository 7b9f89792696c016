// The running application: windows by label, shared state by type, events, exit.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include <nlohmann/json.hpp>

#include "app/result.h"
#include "app/window.h"

namespace app {

struct AppCore;
struct AppContext;

class App {
 public:
  explicit App(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}

  // Builds a window on the main thread (posting from other threads and waiting).
  Result<Window> build_window(WindowOptions options) const;
  std::optional<Window> get_window(std::string_view label) const;
  // Ends the event loop with this status once pending work is done.
  void exit(int status) const;
  // Sends an event to every page that listens for it.
  void emit(std::string_view event, const nlohmann::json& payload) const;
  // The same with a payload that is already JSON text, delivered as written (so its member order holds). A text
  // that is not one valid JSON value is not delivered.
  void emit_json_text(std::string_view event, std::string payload_json) const;
  const AppContext& context() const;

  // Registers shared state of type T unless one is registered already.
  template <class T>
  void manage(std::shared_ptr<T> value) const {
    manage_any(typeid(T), std::static_pointer_cast<void>(std::move(value)));
  }
  template <class T>
  std::shared_ptr<T> state() const {
    return std::static_pointer_cast<T>(state_any(typeid(T)));
  }

  const std::shared_ptr<AppCore>& core() const { return core_; }

 private:
  void manage_any(std::type_index type, std::shared_ptr<void> value) const;
  std::shared_ptr<void> state_any(std::type_index type) const;

  std::shared_ptr<AppCore> core_;
};

}  // namespace app
