// Private state of the framework, shared by its translation units.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "app/builder.h"
#include "app/context.h"
#include "app/gobject_ptr.h"
#include "app/window.h"

namespace app {

struct WindowImpl {
  std::string label;
  std::weak_ptr<AppCore> app;
  // Owned by GTK as a toplevel; cleared when the window is destroyed. Main thread only.
  GtkWindow* window = nullptr;
  WebKitWebView* webview = nullptr;
  std::vector<std::function<void(WindowEvent)>> handlers;
  // Events the current document listens for, by listener id. Cleared when a new document commits.
  std::map<std::string, std::set<std::int64_t>, std::less<>> listeners;
};

struct AppCore {
  AppContext context;
  CommandHandler handler;
  SetupFn setup;
  GObjectPtr<GtkApplication> gtk_app;
  GObjectPtr<WebKitWebContext> web_context;
  std::string web_extensions_dir;

  std::mutex mu;  // guards windows and states
  std::map<std::string, std::shared_ptr<WindowImpl>, std::less<>> windows;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states;

  int exit_status = 0;
};

// web_context.cpp
GObjectPtr<WebKitWebContext> create_web_context(AppCore& core);
// window.cpp
Result<Window> build_window_on_main(const std::shared_ptr<AppCore>& core, const WindowOptions& options);
std::string app_page_uri(const AppCore& core, std::string_view path);
// bridge.cpp: takes the page's calls from this web view's extension and answers them.
void attach_bridge(const std::shared_ptr<AppCore>& core, const std::shared_ptr<WindowImpl>& window);
// core_plugins.cpp: the framework's own commands ("plugin:<name>|<command>"); every call is answered.
void run_core_plugin(const std::shared_ptr<AppCore>& core, CommandCall& call);
// events.cpp: delivers to every window (or the one labelled target) whose document listens for the event.
void deliver_event(AppCore& core, std::string_view event, const nlohmann::json& payload,
                   std::optional<std::string_view> target);

}  // namespace app
