// The async runtime under load: a task never waits behind one that is blocked while a pool thread
// could take it, and a call's answer goes out once however many threads fire at it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/async_runtime.h"
#include "app/command.h"

namespace {

using namespace std::chrono_literals;
using Spawn = void (*)(std::function<void()>);

// A task that waits for the next one queued right after it: with threads to spare, both run. The
// pool starts with one idle thread (each test runs in a process of its own), so the pair arrives
// while one thread is idle: the second task must get a thread of its own, not wait for that one.
void second_task_runs_while_the_first_waits(Spawn spawn) {
  std::promise<void> warm;
  spawn([&warm] { warm.set_value(); });
  warm.get_future().wait();
  for (int round = 0; round < 20; ++round) {
    auto released = std::make_shared<std::promise<void>>();
    auto waited = std::make_shared<std::promise<bool>>();
    auto waited_answer = waited->get_future();
    spawn([released, waited] {
      waited->set_value(released->get_future().wait_for(5s) == std::future_status::ready);
    });
    spawn([released] { released->set_value(); });
    ASSERT_TRUE(waited_answer.get()) << "round " << round << ": the second task waited behind the first";
  }
}

TEST(AsyncRuntime, ATaskNeverWaitsBehindABlockedWorker) { second_task_runs_while_the_first_waits(app::spawn_task); }

TEST(AsyncRuntime, AJobNeverWaitsBehindABlockedBlockingThread) {
  second_task_runs_while_the_first_waits(app::spawn_blocking);
}

TEST(AsyncRuntime, ManyTasksFromManyThreadsAllRun) {
  constexpr int kThreads = 8, kEach = 5000;
  std::atomic<int> ran{0};
  std::vector<std::thread> pushers;
  for (int t = 0; t < kThreads; ++t)
    pushers.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) app::spawn_task([&ran] { ran.fetch_add(1); });
    });
  for (auto& t : pushers) t.join();
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (ran.load() < kThreads * kEach && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(ran.load(), kThreads * kEach);
}

TEST(Resolver, AnswersOnceWhateverRacesAtIt) {
  constexpr int kCalls = 2000;
  std::vector<std::atomic<int>> answers(kCalls);
  std::vector<std::atomic<int>> good(kCalls);
  std::atomic<int> finished{0};
  for (int i = 0; i < kCalls; ++i) {
    app::Resolver resolver([&, i](bool ok, nlohmann::json value) {
      answers[i].fetch_add(1);
      // Whichever answer wins is whole: its kind matches its value.
      if ((ok && value == i) || (!ok && value == "no " + std::to_string(i)) ||
          (!ok && value == "command ended without an answer"))
        good[i].fetch_add(1);
    });
    // Four threads answer at once; in every fourth call all of them only drop their copy.
    for (int t = 0; t < 4; ++t)
      app::spawn_task([resolver, i, t, &finished] {
        if (i % 4 != 3) {
          if (t % 2 == 0) resolver.resolve(i);
          else resolver.reject("no " + std::to_string(i));
        }
        finished.fetch_add(1);
      });
  }
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (finished.load() < kCalls * 4 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(finished.load(), kCalls * 4);
  // The last copy goes when its task's function object does; give the pools a moment for that.
  std::this_thread::sleep_for(200ms);
  for (int i = 0; i < kCalls; ++i) {
    EXPECT_EQ(answers[i].load(), 1) << "call " << i;
    EXPECT_EQ(good[i].load(), 1) << "call " << i;
  }
}

}  // namespace
