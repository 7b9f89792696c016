#include <webkit2/webkit2.h>

#include "app/main_thread.h"
#include "core.h"

namespace app {

void deliver_event(AppCore& core, std::string_view event, const nlohmann::json& payload,
                   std::optional<std::string_view> target) {
  // JSON text is a valid script literal, so the event and its payload reach the page as data only.
  auto literal = [](const nlohmann::json& j) { return j.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace); };
  std::string script = "(function(){var o=window[" + literal(core.context.config.global_api_object) +
                       "];if(o&&o.__deliver)o.__deliver(" + literal(std::string(event)) + "," + literal(payload) +
                       ");})();";
  std::vector<std::shared_ptr<WindowImpl>> windows;
  {
    std::lock_guard lock(core.mu);
    for (auto& [label, w] : core.windows)
      if (!target || label == *target) windows.push_back(w);
  }
  for (auto& w : windows) {
    if (!w->webview || w->listeners.find(event) == w->listeners.end()) continue;
    webkit_web_view_evaluate_javascript(w->webview, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  }
}

void App::emit(std::string_view event, const nlohmann::json& payload) const {
  auto core = core_;
  std::string name(event);
  post_to_main([core, name, payload] { deliver_event(*core, name, payload, std::nullopt); });
}

}  // namespace app
