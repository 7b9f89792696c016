#include "signin/watcher.h"

#include <pthread.h>
#include <url/url.h>

#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "app/fatal.h"
#include "app/main_thread.h"
#include "shared_signin/log.h"
#include "shared_signin/marker.h"
#include "shared_signin/signin_dir.h"
#include "signin/browsing_data.h"

namespace shell {

std::atomic<std::int64_t> last_seen_signout{0};

namespace {

std::atomic<int> own_signouts{0};

// Asks for the start address after the data is gone; true when the load could be requested.
bool reload(const app::Window& window, const std::optional<std::string>& target) {
  if (!target) return window.alive();
  return window.navigate(*target).ok();
}

bool clear_and_reload(const app::Window& window, const std::string& start_address) {
  std::optional<std::string> target;
  if (url::parse(start_address)) target = start_address;
  if (app::on_main_thread()) {
    // The engine finishes clearing on this very thread, so the reload has to follow from there.
    if (!clear_browsing_data(window, [window, target] { reload(window, target); })) return reload(window, target);
    return true;
  }
  clear_browsing_data_and_wait(window);
  return reload(window, target);
}

}  // namespace

OwnSignout::OwnSignout() { own_signouts.fetch_add(1); }
OwnSignout::~OwnSignout() { own_signouts.fetch_sub(1); }

bool check_signed_out_elsewhere(const app::Window& window, const std::string& start_address) {
  std::int64_t marker = shared_signin::read_signed_out_at(shared_signin::signin_dir());
  if (own_signouts.load() == 0 && marker > last_seen_signout.load()) {
    last_seen_signout.exchange(marker);
    shared_signin::signin_log("signed out elsewhere: clearing this app's cookies and showing the sign-in wall");
    return clear_and_reload(window, start_address);
  }
  return window.alive();
}

void signout_watcher_loop(app::Window window, std::string start_address) {
  // Named, so that a look at the process shows whether the watcher still runs.
  pthread_setname_np(pthread_self(), "signout-watch");
  do {
    std::this_thread::sleep_for(WATCH_PERIOD);
  } while (check_signed_out_elsewhere(window, start_address));
}

void on_window_focus(app::WindowEvent event, const app::Window& window, const std::string& start_address) {
  if (event == app::WindowEvent::Focused) (void)check_signed_out_elsewhere(window, start_address);
}

void watch_for_signout(const app::Window& main_window, const std::string& start_address) {
  // The handler is kept by the window itself, so it holds the window weakly.
  std::weak_ptr<app::WindowImpl> weak = main_window.impl();
  main_window.on_event([weak, start_address](app::WindowEvent event) {
    if (auto impl = weak.lock()) on_window_focus(event, app::Window(std::move(impl)), start_address);
  });
  try {
    std::thread(signout_watcher_loop, main_window, start_address).detach();
  } catch (const std::system_error&) {
    app::fatal("failed to spawn thread");
  }
}

}  // namespace shell
