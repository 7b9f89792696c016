/*
 * Checks the permission manifests that the context code builds and the resolver that turns
 * permission references into command keys. The Manifests and GrantedCommands tests share one
 * table, built on first use and only read, and compare it with literal sizes and names and with
 * the key list in expected_keys.h. The identifier and key helpers are checked on single strings.
 * The Resolve fixture fills a small table of its own before each test, so nested sets, denials, a
 * set that names itself and unknown names can be tried apart from the real manifests.
 */
#include <access/command_key.h>
#include <access/manifest.h>
#include <access/resolve.h>
#include <context_access/manifests.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "expected_keys.h"

namespace {

// Built by the first test that asks and kept until the process ends, so references and iterators
// into it stay valid from one test to the next.
const acl::ManifestTable& manifests() {
  static const acl::ManifestTable table = context::build_manifest_table();
  return table;
}

const acl::PermissionManifest& manifest(std::string_view key) {
  auto it = manifests().find(key);
  EXPECT_NE(it, manifests().end()) << key;
  return it->second;
}

// Keeps the map's own iteration order, so comparing the result with a literal vector checks the
// order of the keys as well as which keys exist. It accepts both the manifest table and a
// manifest's permission map.
std::vector<std::string> keys_of(const auto& map) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : map) keys.push_back(key);
  return keys;
}

TEST(Manifests, ElevenManifestsWithTheirSizes) {
  struct Row {
    std::string_view key;
    std::size_t permissions;
    // Empty means the manifest must have no default set at all, which is not the same as a default
    // set with zero members.
    std::optional<std::size_t> default_members;
  };
  // Rows must stay in the byte order of their keys, because they are compared with the table's
  // iteration order. "__app-acl__" comes first since '_' sorts before 'c'. Permission counts are
  // twice the number of commands: the four commands of core:event give 8.
  const Row rows[] = {
      {"__app-acl__", 40, std::nullopt}, {"core", 0, 9},          {"core:app", 30, 8},   {"core:event", 8, 4},
      {"core:image", 10, 5},             {"core:menu", 44, 22},   {"core:path", 16, 8},  {"core:resources", 2, 1},
      {"core:tray", 24, 12},             {"core:webview", 36, 4}, {"core:window", 156, 28},
  };
  std::vector<std::string> expected_keys;
  for (const Row& row : rows) expected_keys.emplace_back(row.key);
  EXPECT_EQ(keys_of(manifests()), expected_keys);

  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    const acl::PermissionManifest& m = manifest(row.key);
    EXPECT_EQ(m.permissions.size(), row.permissions);
    // Stops the test on a mismatch, since the block below reads the row's count whenever the
    // manifest has a default set.
    ASSERT_EQ(m.default_set.has_value(), row.default_members.has_value());
    if (m.default_set) {
      EXPECT_EQ(m.default_set->permissions.size(), *row.default_members);
      EXPECT_EQ(m.default_set->identifier, "default");
      EXPECT_EQ(m.default_set->description, "");
    }
    EXPECT_TRUE(m.permission_sets.empty());
    EXPECT_FALSE(m.global_scope_schema.has_value());
  }
}

// Every permission names one command, its identifier follows the kebab rule, and nothing optional is filled.
TEST(Manifests, EveryPermissionFollowsTheIdentifierRule) {
  for (const auto& [key, m] : manifests()) {
    SCOPED_TRACE(key);
    std::size_t allow = 0;
    std::size_t deny = 0;
    for (const auto& [id, p] : m.permissions) {
      SCOPED_TRACE(id);
      EXPECT_EQ(p.identifier, id);
      // An identifier with neither prefix is treated as a deny permission here and then fails the
      // comparison with the rebuilt identifier below.
      const bool is_allow = id.starts_with("allow-");
      const std::vector<std::string>& named = is_allow ? p.commands.allow : p.commands.deny;
      const std::vector<std::string>& other = is_allow ? p.commands.deny : p.commands.allow;
      // Must stop the test on failure, because named[0] is read next.
      ASSERT_EQ(named.size(), 1u);
      EXPECT_TRUE(other.empty());
      // Rebuilds the identifier from the command: "set_size" becomes "set-size", so the key must
      // be "allow-set-size" or "deny-set-size".
      std::string kebab = named[0];
      std::replace(kebab.begin(), kebab.end(), '_', '-');
      EXPECT_EQ(id, (is_allow ? "allow-" : "deny-") + kebab);
      // Each command has its counterpart permission.
      EXPECT_TRUE(m.permissions.contains((is_allow ? "deny-" : "allow-") + kebab));
      (is_allow ? allow : deny)++;
      EXPECT_FALSE(p.description || p.scope.allow || p.scope.deny || p.platforms || p.version);
    }
    EXPECT_EQ(allow, deny);
  }
}

TEST(Manifests, DefaultSetsNameOnlyAllowPermissionsOfTheirOwnManifest) {
  for (const auto& [key, m] : manifests()) {
    // "core" is left out because its members are the default sets of other manifests, such as
    // "core:path:default", and not permissions of its own.
    if (!m.default_set || key == "core") continue;
    SCOPED_TRACE(key);
    for (const std::string& member : m.default_set->permissions) {
      EXPECT_TRUE(member.starts_with("allow-")) << member;
      EXPECT_TRUE(m.permissions.contains(member)) << member;
    }
  }
}

TEST(Manifests, CoreGathersTheNineDefaultSetsInOrder) {
  const acl::PermissionManifest& core = manifest("core");
  EXPECT_TRUE(core.permissions.empty());
  // The set keeps its listed order, which is not sorted: "core:path:default" stands before
  // "core:event:default".
  EXPECT_EQ(core.default_set->permissions,
            (std::vector<std::string>{"core:path:default", "core:event:default", "core:window:default",
                                      "core:webview:default", "core:app:default", "core:image:default",
                                      "core:resources:default", "core:menu:default", "core:tray:default"}));
}

TEST(Manifests, MapOrderIsByteOrderWithAllowBeforeDeny) {
  // A name sorts before a longer one that it begins, so "allow-emit" precedes "allow-emit-to", and
  // the allow half precedes the deny half because 'a' sorts before 'd'.
  EXPECT_EQ(keys_of(manifest("core:event").permissions),
            (std::vector<std::string>{"allow-emit", "allow-emit-to", "allow-listen", "allow-unlisten", "deny-emit",
                                      "deny-emit-to", "deny-listen", "deny-unlisten"}));
  // Set order is the plugin's own, not the map's.
  EXPECT_EQ(manifest("core:path").default_set->permissions.front(), "allow-resolve-directory");
  // The first key of the map differs from the first member of the set above, which shows that the
  // set was not rebuilt from the map.
  EXPECT_EQ(manifest("core:path").permissions.begin()->first, "allow-basename");
}

// An identifier is unique only inside its manifest, so a permission has to be looked up by
// manifest key and identifier together. The command it holds is the bare name, with its
// underscores and without the plugin.
TEST(Manifests, SameIdentifierInSeveralManifestsNamesEachPluginsCommand) {
  for (std::string_view key : {"core:image", "core:menu", "core:tray"}) {
    EXPECT_EQ(manifest(key).permissions.at("allow-new").commands.allow, std::vector<std::string>{"new"}) << key;
  }
  for (std::string_view key : {"core:menu", "core:tray"}) {
    EXPECT_EQ(manifest(key).permissions.at("deny-set-icon").commands.deny, std::vector<std::string>{"set_icon"})
        << key;
  }
}

TEST(Manifests, ApplicationAndWindowPermissions) {
  const auto& app = manifest("__app-acl__").permissions;
  EXPECT_EQ(app.at("allow-ravlo-signin-forget-here").commands.allow,
            std::vector<std::string>{"ravlo_signin_forget_here"});
  EXPECT_EQ(app.at("deny-ravlo-signin-forget-here").commands.deny,
            std::vector<std::string>{"ravlo_signin_forget_here"});

  const auto& window = manifest("core:window").permissions;
  EXPECT_EQ(window.at("allow-set-size").commands.allow, std::vector<std::string>{"set_size"});
  EXPECT_TRUE(window.at("allow-set-size").commands.deny.empty());
  for (std::string_view id : {"allow-set-size-constraints", "allow-set-title-bar-style", "allow-maximize",
                              "allow-toggle-maximize", "allow-internal-toggle-maximize"}) {
    EXPECT_TRUE(window.contains(id)) << id;
  }
  // Compares key lengths only. On a tie minmax_element gives the first shortest and the last
  // longest in map order. "allow-" is one character longer than "deny-", so with every command
  // present in both forms the shortest key is a deny permission and the longest an allow
  // permission.
  auto [shortest, longest] = std::minmax_element(window.begin(), window.end(), [](const auto& a, const auto& b) {
    return a.first.size() < b.first.size();
  });
  EXPECT_EQ(shortest->first, "deny-hide");
  EXPECT_EQ(longest->first, "allow-set-visible-on-all-workspaces");
  // Permissions such as "allow-set-size" exist in this manifest but are not members of its default
  // set.
  for (const std::string& member : manifest("core:window").default_set->permissions) {
    EXPECT_FALSE(member.starts_with("allow-set-")) << member;
  }
}

// The derivation from the manifests must give exactly the keys the application is meant to grant.
TEST(GrantedCommands, ResolveToTheExpectedKeys) {
  acl::ResolvedCommands resolved = context::resolve_granted_commands(manifests());
  std::vector<std::string> expected(std::begin(expected_granted_keys), std::end(expected_granted_keys));
  // The expected list is checked first, so that a misplaced entry in it is reported as such and
  // not as a wrong result of the resolver.
  ASSERT_TRUE(std::is_sorted(expected.begin(), expected.end())) << "the expected list itself is out of order";
  EXPECT_EQ(expected.size(), 112u);
  EXPECT_EQ(resolved.allowed, expected);
  EXPECT_TRUE(resolved.denied.empty());
  // There are fewer references than keys because one reference to a set can stand for many
  // commands.
  EXPECT_EQ(context::granted_permission_references(manifests()).size(), 21u);
}

TEST(PermissionIdentifier, KebabCaseOfTheCommand) {
  EXPECT_EQ(acl::permission_identifier(acl::PermissionKind::allow, "set_show_menu_on_left_click"),
            "allow-set-show-menu-on-left-click");
  EXPECT_EQ(acl::permission_identifier(acl::PermissionKind::deny, "emit_to"), "deny-emit-to");
}

TEST(CommandKey, TwoForms) {
  // A command of the application is its own key, while a plugin command is written as "plugin:",
  // the plugin, "|" and the command.
  EXPECT_EQ(acl::command_key("ravlo_open_window"), "ravlo_open_window");
  EXPECT_EQ(acl::command_key("window", "title"), "plugin:window|title");
  EXPECT_TRUE(acl::is_plugin_command_key("plugin:window|title"));
  EXPECT_FALSE(acl::is_plugin_command_key("ravlo_open_window"));
}

// A small table exercising what the built-in manifests do not: named sets, deny permissions, other
// plugins, cycles and unknown references.
class Resolve : public ::testing::Test {
 protected:
  // Runs before each test, so every test starts from a freshly filled table with the two manifests
  // "__app-acl__" and "fs".
  void SetUp() override {
    acl::PermissionManifest app;
    for (auto kind : {acl::PermissionKind::allow, acl::PermissionKind::deny}) {
      acl::Permission p = acl::single_command_permission(kind, "do_it");
      app.permissions.emplace(p.identifier, p);
    }
    acl::PermissionManifest fs;
    for (std::string_view c : {"read", "write"}) {
      acl::Permission p = acl::single_command_permission(acl::PermissionKind::allow, c);
      fs.permissions.emplace(p.identifier, p);
    }
    // The set names itself through "fs:loop", so a resolver that followed each reference without
    // remembering where it had been would never finish.
    fs.permission_sets.emplace("loop", acl::PermissionSet{"loop", "", {"allow-write", "fs:loop"}});
    // The default set reaches "loop" by its bare name, so members without a manifest prefix must
    // be looked up in the set's own manifest.
    fs.default_set = acl::PermissionSet{"default", "", {"allow-read", "loop"}};
    table.emplace("__app-acl__", std::move(app));
    table.emplace("fs", std::move(fs));
  }

  acl::ResolvedCommands resolve(std::vector<std::string> refs) {
    auto result = acl::resolve_permissions(table, refs);
    EXPECT_TRUE(std::holds_alternative<acl::ResolvedCommands>(result));
    return std::get<acl::ResolvedCommands>(result);
  }

  // The kind of result is tested again before std::get, so an unexpected success gives an empty
  // message to compare instead of an exception.
  std::string error(std::vector<std::string> refs) {
    auto result = acl::resolve_permissions(table, refs);
    EXPECT_TRUE(std::holds_alternative<acl::ResolveError>(result));
    return std::holds_alternative<acl::ResolveError>(result) ? std::get<acl::ResolveError>(result).message : "";
  }

  acl::ManifestTable table;
};

TEST_F(Resolve, SetsExpandAndSelfReferenceEnds) {
  // "fs:default" gives read, then "loop" gives write, and its reference to itself adds nothing.
  // The keys follow the order of the references, as "do_it" would come first in byte order. A
  // denied command also stays in the allowed list, so the resolver reports both and does not
  // subtract one from the other.
  acl::ResolvedCommands r = resolve({"fs:default", "allow-do-it", "deny-do-it"});
  EXPECT_EQ(r.allowed, (std::vector<std::string>{"plugin:fs|read", "plugin:fs|write", "do_it"}));
  EXPECT_EQ(r.denied, std::vector<std::string>{"do_it"});
}

TEST_F(Resolve, UnknownReferencesAreErrors) {
  EXPECT_EQ(error({"nope:default"}), "unknown manifest \"nope\" in \"nope:default\"");
  EXPECT_EQ(error({"fs:allow-delete"}), "unknown permission \"allow-delete\" in manifest \"fs\"");
  // "allow-read" exists in "fs", but a reference without a prefix is looked up in the
  // application's manifest only.
  EXPECT_EQ(error({"allow-read"}), "unknown permission \"allow-read\" in manifest \"__app-acl__\"");
}

}  // namespace
