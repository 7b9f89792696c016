// The resolved tables as the application builds them: which keys, and the four grants of each.
#include <access/access_tables.h>
#include <build_values.h>
#include <context_access/access_tables.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_keys.h"

namespace {

// One build serves all tests here, which read it without changing it.
const acl::AccessControlTables& tables() {
  static const acl::AccessControlTables t = context::build_access_control_tables();
  return t;
}

// Turns compiled patterns back into the text they were made from, so that they can be compared
// with literals.
std::vector<std::string> sources(const std::vector<acl::LabelPattern>& patterns) {
  std::vector<std::string> out;
  for (const acl::LabelPattern& p : patterns) out.emplace_back(p.source());
  return out;
}

TEST(AccessTables, GrantExactlyTheExpectedKeysInByteOrder) {
  std::vector<std::string> keys;
  for (const auto& [key, grants] : tables().allowed_commands) keys.push_back(key);
  EXPECT_EQ(keys, std::vector<std::string>(std::begin(expected_granted_keys), std::end(expected_granted_keys)));
  EXPECT_EQ(keys.size(), 112u);
}

TEST(AccessTables, EveryKeyHasTheSameFourGrants) {
  // Order matters: grant 0 is the local one, so remote grant i is compared with origins[i - 1],
  // and grant 3 must carry the wildcard origin.
  const std::vector<std::string> origins = {
      std::string("https://") + build_values::webapp_host,
      std::string("https://") + build_values::second_service_host,
      std::string("https://*.") + build_values::platform_domain,
  };
  const std::vector<std::string> windows = {"main", "ravlo-battle-*", "private-*"};
  for (const auto& [key, grants] : tables().allowed_commands) {
    SCOPED_TRACE(key);
    // Has to stop the test on failure, because the grants are indexed up to 3 below.
    ASSERT_EQ(grants.size(), 4u);
    EXPECT_TRUE(grants[0].context.is_local());
    for (std::size_t i = 1; i < 4; ++i) {
      const auto* remote = grants[i].context.remote_origin();
      ASSERT_NE(remote, nullptr);
      EXPECT_EQ(remote->origin.source(), origins[i - 1]);
    }
    for (const acl::CommandGrant& g : grants) {
      EXPECT_EQ(sources(g.windows), windows);
      EXPECT_TRUE(g.webviews.empty());
      // No grant refers to a scope, which agrees with the empty scope tables checked in the last
      // test.
      EXPECT_FALSE(g.scope_id.has_value());
    }
  }
}

// The origin patterns are compiled once and shared by every grant that names them.
TEST(AccessTables, OriginPatternsAreSharedNotCopied) {
  // Compares the addresses of the compiled patterns, not their text: grants 1 to 3 of each key
  // must point to the same objects as those of the first key. Equal but separately compiled
  // patterns would fail.
  const auto& first = tables().allowed_commands.begin()->second;
  for (const auto& [key, grants] : tables().allowed_commands) {
    for (std::size_t i = 1; i < 4; ++i) {
      EXPECT_EQ(grants[i].context.remote_origin()->origin.compiled().get(),
                first[i].context.remote_origin()->origin.compiled().get())
          << key << " grant " << i;
    }
  }
}

TEST(AccessTables, NothingElseIsGranted) {
  EXPECT_TRUE(tables().denied_commands.empty());
  EXPECT_TRUE(tables().command_scopes.empty());
  EXPECT_TRUE(tables().global_scopes.empty());
  EXPECT_TRUE(tables().app_manifest_present);
  // The tables keep all eleven manifests, including those that have no default set or no
  // permissions of their own.
  EXPECT_EQ(tables().manifests.size(), 11u);
}

}  // namespace
