#include <gtest/gtest.h>

#include <stdexcept>

#include "shell/update_args.h"
#include "shell/update_slot.h"

namespace {

app::CommandCall call_with(nlohmann::json args) {
  return app::CommandCall{"ravlo_update_begin", std::move(args), app::Window(nullptr), app::App(nullptr),
                          app::Resolver([](bool, nlohmann::json) {}), true, ""};
}

TEST(UpdateArgs, TotalIsAnOptionalUnsignedCount) {
  struct Case {
    nlohmann::json args;
    std::optional<std::uint64_t> total;  // when accepted
    bool accepted;
  };
  const Case cases[] = {
      {nlohmann::json::object(), std::nullopt, true},
      {{{"total", nullptr}}, std::nullopt, true},
      {{{"total", 0}}, 0, true},
      {{{"total", 1000}}, 1000, true},
      {{{"total", 18446744073709551615ull}}, 18446744073709551615ull, true},
      {nlohmann::json::parse(R"({"total": 4096})"), 4096, true},
      {{{"total", -1}}, std::nullopt, false},
      {{{"total", 1.5}}, std::nullopt, false},
      {nlohmann::json::parse(R"({"total": 1.0})"), std::nullopt, false},
      {{{"total", "1000"}}, std::nullopt, false},
      {{{"total", true}}, std::nullopt, false},
      {{{"total", nlohmann::json::array({1})}}, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    auto got = shell::read_optional_count_arg(call_with(c.args), "total");
    ASSERT_EQ(bool(got), c.accepted);
    if (c.accepted)
      EXPECT_EQ(got.value(), c.total);
    else
      EXPECT_EQ(got.error(), app::invalid_args_error("ravlo_update_begin", "total",
                                                     "invalid value: expected a non-negative integer"));
  }
}

TEST(UpdateSlot, AHolderThatFailsInsideTheLockPoisonsIt) {
  shell::UpdateSlot slot;
  {
    auto held = slot.lock();
    ASSERT_TRUE(held);
    held.value().download() = shell::UpdateDownload{"/tmp/x.deb", 10, 0};
  }
  {
    // An ordinary error answered inside the lock leaves the record trusted.
    auto held = slot.lock();
    ASSERT_TRUE(held);
    EXPECT_EQ(held.value().download()->total, 10u);
  }
  EXPECT_THROW(
      {
        auto held = slot.lock();
        ASSERT_TRUE(held);
        held.value().download()->received = 5;
        throw std::runtime_error("half-way");
      },
      std::runtime_error);
  EXPECT_TRUE(slot.poisoned());
  for (int i = 0; i < 2; ++i) {
    auto again = slot.lock();
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "state poisoned");
  }
}

}  // namespace
