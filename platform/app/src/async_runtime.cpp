#include "app/async_runtime.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace app {
namespace {

// Threads are detached: a task still running when the process ends is dropped with it.
class Pool {
 public:
  explicit Pool(unsigned threads) : threads_(threads) {}

  void push(std::function<void()> fn) {
    std::lock_guard lock(mu_);
    queue_.push_back(std::move(fn));
    // An idle thread that was woken but has not taken its task yet still counts as idle: compare
    // against the queue, or a task lands behind one that blocks while the pool could grow.
    if (queue_.size() > idle_ && started_ < threads_) {
      ++started_;
      std::thread([this] { work(); }).detach();
    }
    cv_.notify_one();
  }

 private:
  void work() {
    std::unique_lock lock(mu_);
    while (true) {
      ++idle_;
      cv_.wait(lock, [this] { return !queue_.empty(); });
      --idle_;
      auto fn = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      fn();
      lock.lock();
    }
  }

  const unsigned threads_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  unsigned started_ = 0;
  unsigned idle_ = 0;
};

Pool& workers() {
  static Pool* pool = new Pool(std::max(2u, std::thread::hardware_concurrency()));
  return *pool;
}

Pool& blocking() {
  static Pool* pool = new Pool(64);
  return *pool;
}

}  // namespace

void spawn_task(std::function<void()> fn) { workers().push(std::move(fn)); }
void spawn_blocking(std::function<void()> fn) { blocking().push(std::move(fn)); }

}  // namespace app
