#include <webkit2/webkit2.h>

#include "app/main_thread.h"
#include "core.h"

namespace app {

namespace {

// JSON text is a valid script literal, so the event and its payload reach the page as data only.
std::string literal(const nlohmann::json& j) {
  return j.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

void deliver_literal(AppCore& core, std::string_view event, const std::string& payload_literal,
                     std::optional<std::string_view> target) {
  std::string script = "(function(){var o=window[" + literal(core.context.config.global_api_object) +
                       "];if(o&&o.__deliver)o.__deliver(" + literal(std::string(event)) + "," + payload_literal +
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

}  // namespace

void deliver_event(AppCore& core, std::string_view event, const nlohmann::json& payload,
                   std::optional<std::string_view> target) {
  deliver_literal(core, event, literal(payload), target);
}

void App::emit(std::string_view event, const nlohmann::json& payload) const {
  auto core = core_;
  std::string name(event);
  post_to_main([core, name, payload] { deliver_event(*core, name, payload, std::nullopt); });
}

void App::emit_json_text(std::string_view event, std::string payload_json) const {
  // Checked here because the text goes into the page's script as it is: only a whole JSON value is plain data.
  if (!nlohmann::json::accept(payload_json)) return;
  auto core = core_;
  std::string name(event);
  post_to_main([core, name, text = std::move(payload_json)] { deliver_literal(*core, name, text, std::nullopt); });
}

}  // namespace app
