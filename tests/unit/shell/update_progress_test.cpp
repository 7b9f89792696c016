#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "shell/update_progress.h"

namespace {

TEST(UpdateProgress, Percent) {
  struct Case {
    std::uint64_t received, total;
    std::int32_t percent;
  };
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  const Case cases[] = {
      {0, 0, -1},       {500, 0, -1},   {0, 1000, 0},     {500, 1000, 50},  {1000, 1000, 100},
      {1, 8, 13},       {3, 8, 38},     {1, 3, 33},       {2, 3, 67},       {1, 400, 0},
      {1, 200, 1},      {2000, 1000, 100}, {max, 1, 100}, {max, max, 100},  {995, 1000, 100},
      {994, 1000, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.received) + "/" + std::to_string(c.total));
    EXPECT_EQ(shell::update_percent(c.received, c.total), c.percent);
  }
}

TEST(UpdateProgress, CompactPayloadInMemberOrder) {
  EXPECT_EQ(shell::update_progress_json({500, 1000, 50}), R"({"received":500,"total":1000,"percent":50})");
  EXPECT_EQ(shell::update_progress_json({7, 0, -1}), R"({"received":7,"total":0,"percent":-1})");
  auto big = shell::update_progress_json({std::numeric_limits<std::uint64_t>::max(), 1, 100});
  EXPECT_EQ(big, R"({"received":18446744073709551615,"total":1,"percent":100})");
  EXPECT_EQ(nlohmann::json::parse(big)["received"].get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
