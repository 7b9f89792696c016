// Noticing a sign-out made by another shell: the signed-out marker is compared with the newest
// value this process has acted on, every WATCH_PERIOD on a thread of its own and whenever the
// main window gains focus. A newer one clears the main window's data and reloads the start address.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "app/window.h"

namespace shell {

inline constexpr std::chrono::milliseconds WATCH_PERIOD{1500};

// The newest marker value this process has acted on or caused; 0 at start.
extern std::atomic<std::int64_t> last_seen_signout;

// While one lives, this process is signing out itself: the marker it is about to write is its own,
// and the checks leave it alone until the holder has recorded it in last_seen_signout.
class OwnSignout {
 public:
  OwnSignout();
  ~OwnSignout();
  OwnSignout(const OwnSignout&) = delete;
  OwnSignout& operator=(const OwnSignout&) = delete;
};

// True while the window is usable (after a sign-out elsewhere: while the reload could be asked
// for), false once it is gone. Runs on the main thread or on any other.
bool check_signed_out_elsewhere(const app::Window& window, const std::string& start_address);

// The watcher thread's body: a check every WATCH_PERIOD until one gives false.
void signout_watcher_loop(app::Window window, std::string start_address);

// The main window's event handler: a check when the window gains focus, nothing otherwise.
void on_window_focus(app::WindowEvent event, const app::Window& window, const std::string& start_address);

// Attaches the focus handler to the main window and starts the watcher thread (a fatal stop
// "failed to spawn thread" when it cannot start).
void watch_for_signout(const app::Window& main_window, const std::string& start_address);

}  // namespace shell
