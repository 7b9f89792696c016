#include "signin/browsing_data.h"

#include <webkit2/webkit2.h>

#include <future>
#include <memory>

namespace shell {
namespace {

using Done = std::function<void()>;

void on_cleared(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Done> done(static_cast<Done*>(data));
  // A failed clear is not reported anywhere: the reload that follows goes ahead regardless.
  g_autoptr(GError) error = nullptr;
  webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error);
  (*done)();
}

}  // namespace

bool clear_browsing_data(const app::Window& window, std::function<void()> done) {
  auto pending = std::make_unique<Done>(std::move(done));
  bool started = false;
  auto ran = window.with_webview([&](WebKitWebView* view) {
    WebKitWebsiteDataManager* manager = webkit_web_view_get_website_data_manager(view);
    if (manager == nullptr) return;
    // A time span of 0 means all data, whenever it was stored.
    webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, on_cleared, pending.release());
    started = true;
  });
  return ran.ok() && started;
}

bool clear_browsing_data_and_wait(const app::Window& window, std::chrono::milliseconds limit) {
  auto cleared = std::make_shared<std::promise<void>>();
  auto finished = cleared->get_future();
  if (!clear_browsing_data(window, [cleared] { cleared->set_value(); })) return false;
  return finished.wait_for(limit) == std::future_status::ready;
}

}  // namespace shell
