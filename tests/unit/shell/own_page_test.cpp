#include <build_values.h>
#include <gtest/gtest.h>

#include "shell/own_page.h"

namespace {

TEST(OwnPage, MainWindowOnThePanelHostOverHttps) {
  struct Case {
    std::string_view label;
    std::optional<std::string_view> address;
    bool expected;
  };
  const Case cases[] = {
      {"main", build_values::panel_address, true},
      {"main", "https://app.ravlo.io/other/path?q#f", true},
      {"main", "https://app.ravlo.io:8443/", true},
      {"main", "https://APP.RAVLO.IO/", true},
      {"main", "http://app.ravlo.io/", false},
      {"ravlo-game", build_values::panel_address, false},
      {"Main", build_values::panel_address, false},
      {"main", "https://sub.app.ravlo.io/", false},
      {"main", "ravlo-app://localhost/index.html", false},
      {"main", "about:blank", false},
      {"main", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + std::string(c.address.value_or("(none)")));
    EXPECT_EQ(shell::is_own_page_at(c.label, c.address, build_values::panel_address), c.expected);
  }
  EXPECT_FALSE(shell::is_own_page_at("main", "https://app.ravlo.io/", "not a url"));
}

}  // namespace
