#include <build_values.h>
#include <gtest/gtest.h>

#include "shell/own_host_address.h"

namespace {

using shell::AddressRefusal;

TEST(OwnHostAddress, AcceptsHttpsOnThePanelHostInNormalisedForm) {
  struct Case {
    const char* given;
    const char* href;
  };
  const Case cases[] = {
      {build_values::panel_address, build_values::panel_address},
      {"https://app.ravlo.io/app/velquin/room 7?x=a b", "https://app.ravlo.io/app/velquin/room%207?x=a%20b"},
      {"HTTPS://APP.Ravlo.IO/Path", "https://app.ravlo.io/Path"},
      {"https://app.ravlo.io:8443/", "https://app.ravlo.io:8443/"},
      {"https://app.ravlo.io:443/x", "https://app.ravlo.io/x"},
      {"https://user:pw@app.ravlo.io/#frag", "https://user:pw@app.ravlo.io/#frag"},
      {"  https://app.ravlo.io/trimmed  ", "https://app.ravlo.io/trimmed"},
      {"https://\uff41\uff50\uff50.ravlo.io/", "https://app.ravlo.io/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    auto got = shell::accept_own_host_address(c.given, build_values::panel_address);
    ASSERT_TRUE(std::holds_alternative<url::Url>(got));
    EXPECT_EQ(std::get<url::Url>(got).href(), c.href);
  }
}

TEST(OwnHostAddress, RefusesEverythingElse) {
  struct Case {
    const char* given;
    AddressRefusal refusal;
  };
  const Case cases[] = {
      {"http://app.ravlo.io/app/velquin", AddressRefusal::ForeignHost},
      {"https://sub.app.ravlo.io/", AddressRefusal::ForeignHost},
      {"https://ravlo.io/", AddressRefusal::ForeignHost},
      {"https://app.ravlo.io.foreign.example/", AddressRefusal::ForeignHost},
      {"https://foreign.example/?https://app.ravlo.io/", AddressRefusal::ForeignHost},
      {"https://app.ravlo.io@foreign.example/", AddressRefusal::ForeignHost},
      {"wss://app.ravlo.io/", AddressRefusal::ForeignHost},
      {"file:///etc/passwd", AddressRefusal::ForeignHost},
      {"about:blank", AddressRefusal::ForeignHost},
      {"mailto:someone@app.ravlo.io", AddressRefusal::ForeignHost},
      {"ravlo-app://localhost/index.html", AddressRefusal::ForeignHost},
      {"not an address", AddressRefusal::BadAddress},
      {"", AddressRefusal::BadAddress},
      {"/app/velquin", AddressRefusal::BadAddress},
      {"https://", AddressRefusal::BadAddress},
      {"https://app.ravlo.io:99999/", AddressRefusal::BadAddress},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    auto got = shell::accept_own_host_address(c.given, build_values::panel_address);
    ASSERT_TRUE(std::holds_alternative<AddressRefusal>(got));
    EXPECT_EQ(std::get<AddressRefusal>(got), c.refusal);
  }
}

TEST(OwnHostAddress, APanelAddressThatDoesNotParseRefusesAll) {
  auto got = shell::accept_own_host_address("https://app.ravlo.io/", "no panel");
  ASSERT_TRUE(std::holds_alternative<AddressRefusal>(got));
  EXPECT_EQ(std::get<AddressRefusal>(got), AddressRefusal::NoPanelAddress);
}

}  // namespace
