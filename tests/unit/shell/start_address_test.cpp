#include <build_values.h>
#include <gtest/gtest.h>

#include "shell/start_address.h"

namespace {

const std::string kPanel(build_values::panel_address);

TEST(StartAddress, FirstArgumentOnTheOwnHostOverHttpsOnly) {
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  };
  const Case cases[] = {
      {{"shell"}, kPanel},
      {{"shell", "https://app.ravlo.io/other?x=1#f"}, "https://app.ravlo.io/other?x=1#f"},
      {{"shell", "https://app.ravlo.io:8443/p"}, "https://app.ravlo.io:8443/p"},
      {{"shell", "https://user:pw@app.ravlo.io/"}, "https://user:pw@app.ravlo.io/"},
      // Kept exactly as passed, never normalised.
      {{"shell", "HTTPS://APP.Ravlo.IO/x/../y"}, "HTTPS://APP.Ravlo.IO/x/../y"},
      {{"shell", "http://app.ravlo.io/x"}, kPanel},
      {{"shell", "https://evil.example/"}, kPanel},
      {{"shell", "https://sub.app.ravlo.io/"}, kPanel},
      {{"shell", "https://app.ravlo.io.evil.example/"}, kPanel},
      {{"shell", "app.ravlo.io/x"}, kPanel},
      {{"shell", ""}, kPanel},
      {{"shell", "--signin-forget=1"}, kPanel},
      {{"shell", "https://[::1]/"}, kPanel},
      {{"shell", std::string("https://app.ravlo.io/\xff")}, kPanel},
      // Only the first argument counts.
      {{"shell", "--x", "https://app.ravlo.io/later"}, kPanel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "(none)");
    EXPECT_EQ(shell::choose_start_address(c.args, kPanel), c.expected);
  }
}

TEST(WindowUrl, WebAddressesMustParseOthersMeanTheStartPage) {
  auto web = shell::window_url_for(kPanel);
  ASSERT_TRUE(web);
  EXPECT_EQ(web->kind, app::WindowUrl::Kind::External);
  EXPECT_EQ(web->value, kPanel);

  for (std::string_view local : {"", "htt", "file:///x", "index.html"}) {
    auto page = shell::window_url_for(local);
    ASSERT_TRUE(page) << local;
    EXPECT_EQ(page->kind, app::WindowUrl::Kind::App);
    EXPECT_EQ(page->value, "index.html");
  }
  EXPECT_FALSE(shell::window_url_for("http://[broken"));
  EXPECT_FALSE(shell::window_url_for("https://"));
}

}  // namespace
