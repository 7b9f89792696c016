// The async runtime: a worker pool for command tasks and a blocking pool for long jobs.
#pragma once

#include <functional>

namespace app {

// Runs fn on a worker thread; returns at once.
void spawn_task(std::function<void()> fn);
// Runs fn on the blocking pool, meant for jobs that wait on I/O or locks.
void spawn_blocking(std::function<void()> fn);

}  // namespace app
