/*
 * Sets up the running application: registers the update slot, builds the main window, then
 * attaches permissions and, if shared sign-in is enabled, the sign-out watcher. The window loads
 * the address that startup_handoff returns, while the script, the permission host and the watcher
 * use start_address itself.
 */
#include "shell/setup_app.h"

#include <memory>

#include "app/fatal.h"
#include "bridge/bridge_script.h"
#include "shell/init_script.h"
#include "shell/locale_env.h"
#include "shell/permission_policy.h"
#include "shell/start_address.h"
#include "shell/update_slot.h"
#include "shared_signin/enabled.h"
#include "signin/handoff.h"
#include "signin/watcher.h"

namespace shell {

app::Result<void> setup_app(app::App& app, const std::string& title, const std::string& start_address) {
  // Registered before the window exists, so that update commands from its page find the slot.
  app.manage(std::make_shared<UpdateSlot>());

  const std::string window_address = startup_handoff(start_address);
  auto url = window_url_for(window_address);
  if (!url) app::fatal("invalid start address: " + window_address + " does not parse as a URL");

  app::WindowOptions options;
  options.label = kMainLabel;
  options.url = std::move(*url);
  options.title = title;
  options.width = 1280;
  options.height = 800;
  options.min_size = std::pair{480, 360};
  options.maximized = true;
  options.initialization_script = main_window_script(start_address, boot_language(), bridge_script());
  auto window = app.build_window(std::move(options));
  if (!window) return app::Error{window.error()};
  // Camera, microphone and location for the main window only, and only while it shows the own host.
  (void)window.value().with_webview([&start_address](WebKitWebView* view) {
    enable_media_capture(view);
    // A start address without this prefix shows the bundled page, which has no web host to grant
    // anything to, so no handler is connected.
    if (start_address.starts_with("http")) connect_permission_policy(view, own_host_of(start_address));
  });

  if (shared_signin::shared_signin_enabled()) watch_for_signout(window.value(), start_address);
  return {};
}

}  // namespace shell
