#include <build_values.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "bridge/bridge_script.h"
#include "shell/window_ops.h"

namespace {

using shell::clamp_window_size;
using shell::kNewWindowLimits;
using shell::kResizeLimits;

TEST(WindowSize, ClampsEachSideIntoItsRange) {
  struct Case {
    const char* what;
    std::optional<double> width, height;
    const shell::WindowSizeLimits& limits;
    int w, h;
  };
  const Case cases[] = {
      {"resize too small", 100, 100, kResizeLimits, 320, 240},
      {"resize too wide", 10000, std::nullopt, kResizeLimits, 7680, 800},
      {"resize neither given", std::nullopt, std::nullopt, kResizeLimits, 1280, 800},
      {"resize too tall", 1000, 1e12, kResizeLimits, 1000, 4320},
      {"resize negative", -5, -1e300, kResizeLimits, 320, 240},
      {"resize at the bounds", 320, 4320, kResizeLimits, 320, 4320},
      {"resize fractional", 640.6, 480.4, kResizeLimits, 641, 480},
      {"new window too small", 100, 100, kNewWindowLimits, 480, 360},
      {"new window between the minima", 400, 300, kNewWindowLimits, 480, 360},
      {"new window neither given", std::nullopt, std::nullopt, kNewWindowLimits, 1280, 800},
      {"new window too big", 9000, 9000, kNewWindowLimits, 7680, 4320},
      {"not a number takes the default", std::nan(""), 500, kNewWindowLimits, 1280, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto [w, h] = clamp_window_size(c.width, c.height, c.limits);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

TEST(WindowLabel, KeepsOnlyAsciiLettersDigitsUnderscoreAndHyphen) {
  const std::string sixty(60, 'a');
  struct Case {
    std::optional<std::string> given;
    std::string expected;
  };
  const Case cases[] = {
      {"ab c#12\u00e9x", "abc12x"},
      {"ravlo-battle-7_b", "ravlo-battle-7_b"},
      {"private-\u0631\u0627\u0648\u0644\u0648-1", "private--1"},
      {"!!! ###", "ravlo-game"},
      {"", "ravlo-game"},
      {std::nullopt, "ravlo-game"},
      {"\u00e9\u00e8", "ravlo-game"},
      {sixty, std::string(48, 'a')},
      // Dropped characters do not count towards the 48.
      {"#" + std::string(47, 'b') + "%%cd", std::string(47, 'b') + "c"},
      {"main", "main"},
      {std::string("ma\0in", 5), "main"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given.value_or("(absent)"));
    auto given = c.given ? std::optional<std::string_view>(*c.given) : std::nullopt;
    EXPECT_EQ(shell::clean_window_label(given), c.expected);
  }
}

TEST(WindowOp, NamesAreExact) {
  using shell::WindowOp;
  EXPECT_EQ(shell::parse_window_op("size"), WindowOp::Size);
  EXPECT_EQ(shell::parse_window_op("close"), WindowOp::Close);
  EXPECT_EQ(shell::parse_window_op("front"), WindowOp::Front);
  EXPECT_EQ(shell::parse_window_op("framed"), WindowOp::Framed);
  EXPECT_EQ(shell::parse_window_op("frameless"), WindowOp::Frameless);
  EXPECT_EQ(shell::parse_window_op("maximize"), WindowOp::Maximize);
  EXPECT_EQ(shell::parse_window_op("fullscreen"), WindowOp::Fullscreen);
  for (const char* other : {"Size", "size ", " close", "maximise", "minimize", "", "full screen"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(shell::parse_window_op(other).has_value());
  }
}

TEST(FurtherWindowScript, PanelAddressThenBridgeScriptUnchanged) {
  std::string script = shell::further_window_script(build_values::panel_address, shell::bridge_script());
  EXPECT_EQ(script, "window.__RV_PANEL_URL=\"" + std::string(build_values::panel_address) + "\";\n" +
                        std::string(shell::bridge_script()));
  // A further window learns the panel address only, never a boot language.
  EXPECT_EQ(script.find("__RV_BOOT_LANG"), std::string::npos);
}

}  // namespace
