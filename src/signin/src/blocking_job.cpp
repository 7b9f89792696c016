#include "signin/blocking_job.h"

#include <exception>
#include <future>
#include <memory>

#include "app/async_runtime.h"

namespace shell {

JobResult await_blocking(std::function<JobResult()> job) {
  try {
    auto promise = std::make_shared<std::promise<JobResult>>();
    auto answer = promise->get_future();
    app::spawn_blocking([promise, job = std::move(job)]() mutable {
      try {
        promise->set_value(job());
      } catch (...) {
        promise->set_exception(std::current_exception());
      }
    });
    return answer.get();
  } catch (...) {
    // The pool could not take the job, or the job broke down: nobody can answer for it.
    return shared_signin::err(std::string("worker"));
  }
}

}  // namespace shell
