// Window and web-view work happens on the main thread; other threads post to it and wait.
#pragma once

#include <functional>
#include <future>
#include <type_traits>

namespace app {

// Marks the calling thread as the main thread (the one that runs the event loop).
void claim_main_thread();
bool on_main_thread();
void post_to_main(std::function<void()> fn);

template <class F>
auto run_on_main(F&& f) -> std::invoke_result_t<F> {
  using R = std::invoke_result_t<F>;
  if (on_main_thread()) return f();
  std::packaged_task<R()> task(std::forward<F>(f));
  auto result = task.get_future();
  post_to_main([&task] { task(); });
  return result.get();
}

}  // namespace app
