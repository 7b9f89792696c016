// Dropping a web view's browsing data (cookies, site storage, caches), so that the page signs in anew.
#pragma once

#include <chrono>
#include <functional>

#include "app/window.h"

namespace shell {

// Starts clearing the data of the window's web view; `done` runs on the main thread once the web
// engine is through, whether it succeeded or not. False (and `done` never runs) when the window is gone.
bool clear_browsing_data(const app::Window& window, std::function<void()> done);

// For threads other than the main thread: clears and waits until the engine is through or
// `limit` has passed. False when the window is gone or the limit passed.
bool clear_browsing_data_and_wait(const app::Window& window,
                                  std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace shell
