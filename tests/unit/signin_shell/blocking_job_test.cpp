#include "signin/blocking_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

TEST(AwaitBlocking, GivesTheJobsAnswerFromAnotherThread) {
  std::thread::id job_thread;
  auto yes = shell::await_blocking([&] {
    job_thread = std::this_thread::get_id();
    return shell::JobResult(true);
  });
  ASSERT_TRUE(yes.ok());
  EXPECT_TRUE(yes.value());
  EXPECT_NE(job_thread, std::this_thread::get_id());

  auto code = shell::await_blocking([] { return shell::JobResult(shared_signin::err(std::string("busy"))); });
  ASSERT_FALSE(code.ok());
  EXPECT_EQ(code.error(), "busy");
}

TEST(AwaitBlocking, AJobThatBreaksDownIsAWorkerError) {
  auto broken = shell::await_blocking([]() -> shell::JobResult { throw std::runtime_error("lost"); });
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error(), "worker");
}

TEST(AwaitBlocking, JobsRunSideBySide) {
  // Two jobs that each wait for the other finish only when the pool runs them at the same time.
  std::atomic<int> arrived{0};
  auto job = [&] {
    arrived.fetch_add(1);
    for (int i = 0; i < 5000 && arrived.load() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return shell::JobResult(arrived.load() == 2);
  };
  shell::JobResult first = shared_signin::err(std::string());
  std::thread other([&] { first = shell::await_blocking(job); });
  auto second = shell::await_blocking(job);
  other.join();
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_TRUE(first.value());
  EXPECT_TRUE(second.value());
}

}  // namespace
