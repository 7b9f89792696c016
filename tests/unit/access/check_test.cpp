// Judging calls: the application's real tables, and small tables for the branches they do not reach.
#include <access/check.h>
#include <access/label_pattern.h>
#include <access/page_origin.h>
#include <access/remote_origin_pattern.h>
#include <context_access/access_tables.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string framework_schemes[] = {"ravlo-app"};
constexpr std::string_view panel = "https://app.ravlo.io/app/velquin?standalone=1&sv=1.0.0.14";
constexpr std::string_view local_page = "ravlo-app://localhost/index.html";

const acl::AccessControlTables& tables() {
  static const acl::AccessControlTables t = context::build_access_control_tables();
  return t;
}

// Grant numbers (0 local, 1 web-app host, 2 second service host, 3 platform sub-domains) that let the call
// through; none when it is refused.
std::optional<std::vector<int>> judge(const acl::AccessControlTables& t, std::string_view command,
                                      std::string_view label, std::string_view address) {
  std::optional<acl::PageOrigin> origin = acl::page_origin_of(address, framework_schemes);
  if (!origin) return std::nullopt;
  auto selected = acl::check_command_access(t, command, label, label, *origin);
  if (!selected) return std::nullopt;
  std::vector<int> numbers;
  auto entry = t.allowed_commands.find(command);
  for (const acl::CommandGrant* g : *selected) {
    numbers.push_back(entry == t.allowed_commands.end() ? -1 : int(g - entry->second.data()));
  }
  return numbers;
}

using Grants = std::optional<std::vector<int>>;
const Grants refused = std::nullopt;
Grants granted(std::vector<int> numbers) { return numbers; }

struct Case {
  std::string_view command;
  std::string_view label;
  std::string_view address;
  Grants expected;
};

TEST(CheckCommandAccess, EdgeCases) {
  const Case cases[] = {
      // window labels, on the panel page (served by the web-app host, which is also a platform sub-domain)
      {"tts_available", "main", panel, granted({1, 3})},
      {"tts_available", "Main", panel, refused},
      {"tts_available", "main ", panel, refused},
      {"tts_available", "xmain", panel, refused},
      {"tts_available", "", panel, refused},
      {"tts_available", "ravlo-battle-", panel, granted({1, 3})},
      {"tts_available", "ravlo-battle-7", panel, granted({1, 3})},
      {"tts_available", "ravlo-battle", panel, refused},
      {"tts_available", "Ravlo-battle-7", panel, refused},
      {"tts_available", "private-", panel, granted({1, 3})},
      {"tts_available", "private-x", panel, granted({1, 3})},
      {"tts_available", "private-x/.y", panel, granted({1, 3})},
      {"tts_available", "private", panel, refused},
      {"tts_available", "ravlo-game", panel, refused},
      {"plugin:event|listen", "ravlo-game", panel, refused},
      {"plugin:event|listen", "private-x", panel, granted({1, 3})},

      // command keys, from the panel page in "main"
      {"plugin:app|version", "main", panel, granted({1, 3})},
      {"plugin:window|title", "main", panel, granted({1, 3})},
      {"plugin:window|close", "main", panel, refused},
      {"plugin:window|set_size", "main", panel, refused},
      {"plugin:app|app_hide", "main", panel, refused},
      {"plugin:webview|set_webview_size", "main", panel, refused},
      {"plugin:nope|version", "main", panel, refused},
      {"plugin:app|", "main", panel, refused},
      {"zefa_devtools", "main", panel, granted({1, 3})},
      {"zefa_set_options", "ravlo-battle-1", panel, granted({1, 3})},
      {"ravlo_unknown", "main", panel, refused},
      {"ravlo_window", "main", panel, refused},
      {"TTS_STOP", "main", panel, refused},
      {"tts_stop ", "main", panel, refused},
      {"", "main", panel, refused},

      // page origins, for "plugin:app|version" in "main"
      {"plugin:app|version", "main", "https://app.ravlo.io/", granted({1, 3})},
      {"plugin:app|version", "main", "https://app.ravlo.io", granted({1, 3})},
      {"plugin:app|version", "main", "https://APP.Ravlo.IO/Some/Path?q=1#f", granted({1, 3})},
      {"plugin:app|version", "main", "http://app.ravlo.io/app/velquin", refused},
      {"plugin:app|version", "main", "https://app.ravlo.io:8443/app/velquin", refused},
      {"plugin:app|version", "main", "wss://app.ravlo.io/", refused},
      {"plugin:app|version", "main", "https://ravlo.io/", refused},
      {"plugin:app|version", "main", "https://a.b.ravlo.io/deep/er?x=1&y=%20#frag", granted({3})},
      {"plugin:app|version", "main", "https://x.ravlo.io", granted({3})},
      {"plugin:app|version", "main", "http://x.ravlo.io/", refused},
      {"plugin:app|version", "main", "https://id.ravlo.net/login?next=/", granted({2})},
      {"plugin:app|version", "main", "https://x.id.ravlo.net/", refused},
      {"plugin:app|version", "main", "https://ravlo.net/", refused},
      {"plugin:app|version", "main", "https://foreign.example/app/velquin", refused},
      {"plugin:app|version", "main", "https://app.ravlo.io.foreign.example/", refused},
      {"plugin:app|version", "main", "https://fakeravlo.io/", refused},
      {"plugin:app|version", "main", "https://ravlo.io.example/", refused},
      {"plugin:app|version", "main", "about:blank", refused},
      {"plugin:app|version", "main", "about:srcdoc", refused},
      {"plugin:app|version", "main", "data:text/html,<p>x", refused},
      {"plugin:app|version", "main", "blob:https://app.ravlo.io/0a1b2c3d", refused},
      {"plugin:app|version", "main", "file:///usr/share/doc/index.html", refused},
      {"plugin:app|version", "main", "", refused},
      {"plugin:app|version", "main", "not an address", refused},

      // pages the framework serves itself
      {"plugin:app|version", "main", local_page, granted({0})},
      {"plugin:app|version", "main", "RAVLO-APP://localhost/index.html", granted({0})},
      {"ravlo_signin_state", "private-1", local_page, granted({0})},
      {"plugin:app|version", "ravlo-game", local_page, refused},
      {"ravlo_unknown", "main", local_page, refused},
      {"plugin:window|close", "main", local_page, refused},
      {"plugin:app|version", "main", "ravlo-app-x://localhost/index.html", refused},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(judge(tables(), c.command, c.label, c.address), c.expected)
        << "command \"" << c.command << "\" window \"" << c.label << "\" page \"" << c.address << "\"";
  }
}

// Every granted key passes from the panel page in "main", and from the embedded page.
TEST(CheckCommandAccess, PanelPageAndEmbeddedPageMayCallEveryKey) {
  for (const auto& [key, grants] : tables().allowed_commands) {
    EXPECT_EQ(judge(tables(), key, "main", panel), granted({1, 3})) << key;
    EXPECT_EQ(judge(tables(), key, "main", local_page), granted({0})) << key;
    EXPECT_EQ(judge(tables(), key, "ravlo-game", panel), refused) << key;
  }
}

TEST(CheckCommandAccess, RefusalText) {
  EXPECT_EQ(acl::refusal_text("ravlo_open_window"), "Command ravlo_open_window not allowed by ACL");
  EXPECT_EQ(acl::refusal_text("plugin:window|close"), "Command plugin:window|close not allowed by ACL");
}

// Branches the application's tables never take: a deny entry, a web-view pattern, the channel fetch and an
// application without manifests of its own.
class SmallTables : public ::testing::Test {
 protected:
  static acl::LabelPattern label(std::string_view text) { return *acl::compile_glob_pattern(text); }

  static acl::CommandGrant grant(acl::CallerContext context, std::vector<std::string_view> windows,
                                 std::vector<std::string_view> webviews = {}) {
    acl::CommandGrant g{std::move(context), {}, {}, std::nullopt};
    for (auto w : windows) g.windows.push_back(label(w));
    for (auto w : webviews) g.webviews.push_back(label(w));
    return g;
  }

  void SetUp() override {
    auto remote = acl::CallerContext::remote(*acl::parse_remote_origin_pattern("https://a.example"));
    t.allowed_commands["both"] = {grant(acl::CallerContext::local(), {"w"}), grant(remote, {"w"})};
    t.allowed_commands["by_webview"] = {grant(remote, {}, {"wv-*"})};
    t.allowed_commands["denied_too"] = {grant(remote, {"w"})};
    t.denied_commands["denied_too"] = {grant(remote, {"w"})};
  }

  std::optional<std::size_t> count(std::string_view command, std::string_view window, std::string_view webview,
                                   std::string_view address) {
    auto selected = acl::check_command_access(t, command, window, webview, *acl::page_origin_of(address, schemes));
    if (!selected) return std::nullopt;
    return selected->size();
  }

  acl::AccessControlTables t;
  const std::string schemes[1] = {"app"};
};

TEST_F(SmallTables, Branches) {
  t.app_manifest_present = true;
  EXPECT_EQ(count("both", "w", "w", "https://a.example/x"), 1u);
  EXPECT_EQ(count("both", "w", "w", "app://localhost/"), 1u);
  EXPECT_EQ(count("denied_too", "w", "w", "https://a.example/"), std::nullopt);
  // A web-view pattern lets the call through whatever the window label.
  EXPECT_EQ(count("by_webview", "other", "wv-1", "https://a.example/"), 1u);
  EXPECT_EQ(count("by_webview", "wv-1", "other", "https://a.example/"), std::nullopt);
  // The channel fetch is never refused, from anywhere.
  EXPECT_EQ(count(acl::channel_fetch_command, "x", "x", "https://elsewhere.example/"), 0u);
  // With the application's manifest present its commands are judged on local pages too.
  EXPECT_EQ(count("unlisted", "w", "w", "app://localhost/"), std::nullopt);
}

TEST_F(SmallTables, WithoutApplicationManifestLocalPagesCallApplicationCommandsUnjudged) {
  t.app_manifest_present = false;
  EXPECT_EQ(count("unlisted", "w", "w", "app://localhost/"), 0u);
  EXPECT_EQ(count("unlisted", "w", "w", "https://a.example/"), std::nullopt);
  EXPECT_EQ(count("plugin:x|y", "w", "w", "app://localhost/"), std::nullopt);
  EXPECT_EQ(count("both", "other", "other", "https://a.example/"), std::nullopt);
}

// An origin covers every page under it unless it names a path, query or fragment of its own.
TEST(RemoteOriginPattern, PathQueryAndFragmentDefaultToAny) {
  struct Row {
    std::string_view pattern;
    std::string_view page;
    bool matches;
  };
  const Row rows[] = {
      {"https://h.example", "https://h.example/", true},
      {"https://h.example", "https://h.example/a/b?c=d#e", true},
      {"https://h.example/", "https://h.example/a/b?c=d#e", true},
      {"https://h.example/app", "https://h.example/app?x#y", true},
      {"https://h.example/app", "https://h.example/app/x", false},
      {"https://h.example/app", "https://h.example/", false},
      {"https://h.example/app?x=1", "https://h.example/app?x=1#any", true},
      {"https://h.example/app?x=1", "https://h.example/app?x=2", false},
      {"https://h.example/#top", "https://h.example/any/where?q#top", true},
      {"https://h.example/#top", "https://h.example/#other", false},
      {"https://*.h.example", "https://a.b.h.example/p", true},
      {"https://*.h.example", "https://h.example/p", false},
      {"https://h.example", "http://h.example/", false},
  };
  for (const Row& r : rows) {
    auto pattern = acl::parse_remote_origin_pattern(r.pattern);
    ASSERT_TRUE(pattern) << r.pattern;
    EXPECT_EQ(pattern->source(), r.pattern);
    auto page = url::parse(r.page);
    ASSERT_TRUE(page) << r.page;
    EXPECT_EQ(pattern->matches(*page), r.matches) << r.pattern << " against " << r.page;
  }
  EXPECT_FALSE(acl::parse_remote_origin_pattern("https://{"));
}

TEST(LabelPattern, ShellStyleAndCaseSensitive) {
  struct Row {
    std::string_view pattern;
    std::string_view label;
    bool matches;
  };
  const Row rows[] = {
      {"main", "main", true},         {"main", "Main", false},      {"main", "mainx", false},
      {"ravlo-battle-*", "ravlo-battle-", true},                    {"ravlo-battle-*", "ravlo-battle-x-y", true},
      {"ravlo-battle-*", "ravlo-battle", false},                    {"private-*", "private-a/b", true},
      {"*", "", true},                {"*", ".hidden/x", true},     {"?ain", "main", true},
      {"?ain", "ain", false},         {"[mn]ain", "nain", true},    {"[mn]ain", "Main", false},
      {"p*-x", "p/q-x", true},        {"ma?n", "ma\xC3\xA9n", true},
  };
  for (const Row& r : rows) {
    auto pattern = acl::compile_glob_pattern(r.pattern);
    ASSERT_TRUE(pattern) << r.pattern;
    EXPECT_EQ(pattern->source(), r.pattern);
    EXPECT_EQ(pattern->matches(r.label), r.matches) << r.pattern << " against " << r.label;
  }
}

TEST(PageOrigin, FromTheEngineReportedAddress) {
  EXPECT_TRUE(acl::page_origin_of(local_page, framework_schemes)->is_local());
  auto remote = acl::page_origin_of(panel, framework_schemes);
  ASSERT_TRUE(remote && !remote->is_local());
  EXPECT_EQ(remote->remote_url()->href(), panel);
  EXPECT_FALSE(acl::page_origin_of("http://[::1", framework_schemes));
  // A scheme that only begins like the framework's is somebody else's.
  EXPECT_FALSE(acl::page_origin_of("ravlo-apps://localhost/", framework_schemes)->is_local());
}

}  // namespace
