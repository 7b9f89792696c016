// Starting a downloaded installer and leaving it to run on its own.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/result.h"

namespace shell {

// Starts argv[0] (looked up on PATH when `search_path`) with the arguments, no shell in between: standard output
// and error go to the null device, standard input is inherited. No handle is kept and nothing waits for it. The
// error is the system's text of a failed start.
app::Result<void> start_detached(const std::vector<std::string>& argv, bool search_path);

// Calls `fn` once, `delay` from now, from a thread of its own; when no thread can be started, from a timer of the
// main loop instead, so the caller's answer never depends on it.
void call_after(std::chrono::milliseconds delay, std::function<void()> fn);

}  // namespace shell
