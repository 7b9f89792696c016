#include <build_values.h>
#include <gtest/gtest.h>

#include "shell/permission_policy.h"

namespace {

using shell::PermissionKind;

TEST(PermissionPolicy, LocationAndMediaOnlyWhileShowingTheOwnHost) {
  const std::optional<std::string> own = "app.ravlo.io";
  struct Case {
    PermissionKind kind;
    std::optional<std::string_view> current;
    std::optional<std::string> host;
    bool allowed;
  };
  const Case cases[] = {
      {PermissionKind::Geolocation, build_values::panel_address, own, true},
      {PermissionKind::UserMedia, build_values::panel_address, own, true},
      {PermissionKind::Other, build_values::panel_address, own, false},
      {PermissionKind::Geolocation, "https://foreign.example/app/velquin", own, false},
      {PermissionKind::UserMedia, "https://foreign.example/", own, false},
      {PermissionKind::Geolocation, "https://app.ravlo.io:8443/", own, true},
      {PermissionKind::Geolocation, "https://APP.RAVLO.IO/x", own, true},
      {PermissionKind::Geolocation, "http://app.ravlo.io/", own, true},
      {PermissionKind::Geolocation, "https://sub.app.ravlo.io/", own, false},
      {PermissionKind::Geolocation, "https://ravlo.io/", own, false},
      {PermissionKind::Geolocation, "about:blank", own, false},
      {PermissionKind::Geolocation, "not an address", own, false},
      {PermissionKind::Geolocation, std::nullopt, own, false},
      {PermissionKind::Geolocation, build_values::panel_address, std::nullopt, false},
      {PermissionKind::UserMedia, build_values::panel_address, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.current.value_or("(none)")) + " kind " + std::to_string(int(c.kind)) + " host " +
                 c.host.value_or("(none)"));
    EXPECT_EQ(shell::permission_allowed(c.kind, c.current, c.host), c.allowed);
  }
}

TEST(PermissionPolicy, OwnHostIsTheStartAddressHostAsParsed) {
  EXPECT_EQ(shell::own_host_of(build_values::panel_address), "app.ravlo.io");
  EXPECT_EQ(shell::own_host_of("https://APP.ravlo.IO:8443/x y"), "app.ravlo.io");
  EXPECT_EQ(shell::own_host_of("not a url"), std::nullopt);
  EXPECT_EQ(shell::own_host_of("about:blank"), std::nullopt);
}

}  // namespace
