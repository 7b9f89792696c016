// URL patterns as the access check uses them, and the plain matcher against ICU's engine.
#include <gtest/gtest.h>
#include <url/url_pattern.h>

#include <string>
#include <vector>

namespace {

// What the access check builds from an origin text: the path, query and fragment become "*".
url::UrlPattern origin_pattern(const std::string& text) {
  url::Result<url::UrlPatternInit> init = url::parse_constructor_string(text);
  EXPECT_TRUE(init) << init.error();
  if (!init->pathname || init->pathname->empty() || *init->pathname == "/") init->pathname = "*";
  if (!init->search || init->search->empty()) init->search = "*";
  if (!init->hash || init->hash->empty()) init->hash = "*";
  url::Result<url::UrlPattern> p = url::UrlPattern::create(*init);
  EXPECT_TRUE(p) << p.error();
  return *p;
}

TEST(UrlPattern, AccessCheckOrigins) {
  const url::UrlPattern webapp = origin_pattern("https://app.ravlo.io");
  const url::UrlPattern subdomains = origin_pattern("https://*.ravlo.io");
  struct Case {
    const char* url;
    bool webapp, subdomain;
  };
  const Case cases[] = {
      {"https://app.ravlo.io/app/velquin?standalone=1&sv=1.0.0.14", true, true},
      {"https://APP.ravlo.io:443/#x", true, true},
      {"https://a.b.ravlo.io/deep/path?q#f", false, true},
      {"https://ravlo.io/", false, false},
      {"http://app.ravlo.io/", false, false},
      {"https://app.ravlo.io:8443/", false, false},
      {"https://app.ravlo.io.evil.example/", false, false},
      {"https://evilravlo.io/", false, false},
      {"https://evil.example\\.ravlo.io/", false, false},
      {"https://user@app.ravlo.io/", true, true},  // credentials do not change the origin
      {"wss://app.ravlo.io/", false, false},
  };
  for (const Case& c : cases) {
    std::optional<url::Url> u = url::parse(c.url);
    ASSERT_TRUE(u) << c.url;
    EXPECT_EQ(webapp.test(*u), c.webapp) << c.url;
    EXPECT_EQ(subdomains.test(*u), c.subdomain) << c.url;
    // The plain matcher and ICU's engine must agree.
    EXPECT_EQ(webapp.exec(*u).has_value(), c.webapp) << c.url;
    EXPECT_EQ(subdomains.exec(*u).has_value(), c.subdomain) << c.url;
  }
  EXPECT_EQ(subdomains.hostname(), "*.ravlo.io");
  EXPECT_EQ(subdomains.port(), "");
}

TEST(UrlPattern, PlainMatcherAgreesWithRegularExpressions) {
  const std::vector<std::string> patterns = {
      "https://example.com/*",      "https://*.example.com/a/*/b", "https://example.com/a*b*c",
      "https://example.com/*\\*",   "https://*example.com/",       "https://example.com/:id",
      "https://example.com/(a|b)*",
  };
  const std::vector<std::string> urls = {
      "https://example.com/",          "https://example.com/a/x/b",   "https://x.example.com/a/x/y/b",
      "https://example.com/aXbYc",     "https://example.com/abc",     "https://example.com/acb",
      "https://example.com/%E2%80%A8", "https://xexample.com/",       "https://example.com/a*",
      "https://example.com/b",         "https://example.com/a/b/c/d",
  };
  for (const std::string& text : patterns) {
    url::Result<url::UrlPattern> p = url::UrlPattern::create(text);
    ASSERT_TRUE(p) << text << ": " << p.error();
    for (const std::string& u : urls) {
      std::optional<url::Url> parsed = url::parse(u);
      ASSERT_TRUE(parsed);
      EXPECT_EQ(p->test(*parsed), p->exec(*parsed).has_value()) << text << " vs " << u;
    }
  }
}

TEST(UrlPattern, ExecReportsGroups) {
  url::Result<url::UrlPattern> p = url::UrlPattern::create("https://:sub.example.com/users/:id(\\d+)/*");
  ASSERT_TRUE(p) << p.error();
  std::optional<url::UrlPatternResult> r = p->exec("https://eu.example.com/users/42/settings/x");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->hostname.groups.size(), 1u);
  EXPECT_EQ(r->hostname.groups[0].first, "sub");
  EXPECT_EQ(r->hostname.groups[0].second, "eu");
  ASSERT_EQ(r->pathname.groups.size(), 2u);
  EXPECT_EQ(r->pathname.groups[0], (std::pair<std::string, std::optional<std::string>>("id", "42")));
  EXPECT_EQ(r->pathname.groups[1], (std::pair<std::string, std::optional<std::string>>("0", "settings/x")));
  EXPECT_FALSE(p->exec("https://eu.example.com/users/abc/x"));
  EXPECT_TRUE(p->has_regexp_groups());
}

TEST(UrlPattern, IgnoreCaseAppliesToPathSearchAndHash) {
  url::UrlPatternInit init;
  init.pathname = "/Foo";
  url::Result<url::UrlPattern> p = url::UrlPattern::create(init, {.ignore_case = true});
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->test("https://a.example/fOO"));
  url::Result<url::UrlPattern> strict = url::UrlPattern::create(init);
  ASSERT_TRUE(strict);
  EXPECT_FALSE(strict->test("https://a.example/fOO"));
}

TEST(UrlPattern, BadPatternsGiveAnErrorText) {
  const std::vector<std::string> bad = {
      "https://example.com/:id(",        // unterminated group
      "https://example.com/(a(b))",      // a capturing group inside a group
      "https://example.com/:a/:a",       // duplicate name
      "https://exa mple.com/",           // not a host
      "https://example.com:99999/",      // port out of range
      "https://example.com/(\\m)",       // not an escape in unicode sets mode
      "/relative/without/base",
  };
  for (const std::string& text : bad) {
    url::Result<url::UrlPattern> p = url::UrlPattern::create(text);
    EXPECT_FALSE(p) << text;
    EXPECT_FALSE(p.error().empty()) << text;
  }
  // Callers that need no message read the result as an optional.
  std::optional<url::UrlPattern> none = url::UrlPattern::create(bad[0]);
  EXPECT_FALSE(none);
  std::optional<url::UrlPatternInit> init = url::parse_constructor_string("https://example.com");
  ASSERT_TRUE(init);
  EXPECT_EQ(init->hostname, std::optional<std::string>("example.com"));
}

TEST(UrlPattern, NestedWildcardsNeitherHangNorMissARealMatch) {
  // "**" compiles to a nested quantifier; on a failing input a backtracking engine would
  // take exponential time. (Found by the pattern fuzzer.)
  url::UrlPatternInit init;
  init.hostname = "a" + std::string(16, '*') + "b";
  url::Result<url::UrlPattern> p = url::UrlPattern::create(init);
  ASSERT_TRUE(p) << p.error();
  url::UrlPatternInit failing;
  failing.hostname = "a" + std::string(60, 'x') + "c";
  EXPECT_FALSE(p->test(failing));
  url::UrlPatternInit matching;
  matching.hostname = "a" + std::string(60, 'x') + "b";
  EXPECT_TRUE(p->test(matching));
}

TEST(UrlPattern, InitWithBaseUrlIsAnError) {
  url::Result<url::UrlPattern> p = url::UrlPattern::create("https://example.com/*");
  ASSERT_TRUE(p);
  url::UrlPatternInit input;
  input.pathname = "/x";
  EXPECT_FALSE(p->match(input, std::string_view("https://example.com")));
  EXPECT_TRUE(p->match(std::string("/x"), std::string_view("https://example.com")));
}

}  // namespace
