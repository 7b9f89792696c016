/*
 * Carries out App's operations on the shared AppCore: window building and exit run on the main
 * thread, while the window and state maps are accessed under the core's mutex.
 */
#include "app/app.h"

#include "app/main_thread.h"
#include "core.h"

namespace app {

Result<Window> App::build_window(WindowOptions options) const {
  auto core = core_;
  // Capturing options by reference works because run_on_main does not return before the call has
  // finished.
  return run_on_main([core, &options] { return build_window_on_main(core, options); });
}

std::optional<Window> App::get_window(std::string_view label) const {
  std::lock_guard lock(core_->mu);
  auto it = core_->windows.find(label);
  if (it == core_->windows.end()) return std::nullopt;
  return Window(it->second);
}

void App::exit(int status) const {
  auto core = core_;
  post_to_main([core, status] {
    core->exit_status = status;
    // Destroying a window can run handlers at once, so the windows are copied and the lock
    // released first; a handler that took the mutex or changed the map would otherwise deadlock or
    // upset the loop.
    std::vector<std::shared_ptr<WindowImpl>> windows;
    {
      std::lock_guard lock(core->mu);
      for (auto& [label, w] : core->windows) windows.push_back(w);
    }
    for (auto& w : windows)
      if (w->window) gtk_widget_destroy(GTK_WIDGET(w->window));
    g_application_quit(G_APPLICATION(core->gtk_app.get()));
  });
}

const AppContext& App::context() const { return core_->context; }

void App::manage_any(std::type_index type, std::shared_ptr<void> value) const {
  std::lock_guard lock(core_->mu);
  core_->states.try_emplace(type, std::move(value));
}

std::shared_ptr<void> App::state_any(std::type_index type) const {
  std::lock_guard lock(core_->mu);
  auto it = core_->states.find(type);
  return it == core_->states.end() ? nullptr : it->second;
}

}  // namespace app
