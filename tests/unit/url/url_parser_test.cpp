// Behaviour of the URL parser beyond the web-platform-tests data: our UTF-8 contract,
// the one-buffer record and its getters, and the strict domain to ASCII.
#include <gtest/gtest.h>
#include <url/url.h>

#include <string>
#include <vector>

namespace {

TEST(UrlParser, MalformedUtf8IsAFailure) {
  const std::vector<std::string> inputs = {
      "https://example.com/\xC3",               // truncated two-byte sequence at the end
      "https://example.com/\xE2\x82",           // truncated three-byte sequence at the end
      "https://example.com/\xF0\x9F\x98",       // truncated four-byte sequence at the end
      "https://example.com/\xC0\xAF",           // overlong '/'
      "https://example.com/\xED\xA0\x80",       // a surrogate
      "https://example.com/\xF4\x90\x80\x80",   // past U+10FFFF
      "https://exa\xFFmple.com/",               // a byte that never starts a sequence
      "https://example.com/?\x80",              // a stray continuation byte
  };
  for (const std::string& input : inputs) {
    // A copy sized exactly to the input, so reading past its end shows up under the sanitizers.
    std::vector<char> exact(input.begin(), input.end());
    EXPECT_FALSE(url::parse(std::string_view(exact.data(), exact.size()))) << input;
  }
  EXPECT_TRUE(url::parse("https://example.com/\xC3\xA9"));
}

TEST(UrlParser, GettersAreRangesOfTheSerialization) {
  std::optional<url::Url> u = url::parse("HTTPS://us%65r:p%40ss@EXAMPLE.com:8443/a/./b/../c?q=1#frag");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->href(), "https://us%65r:p%40ss@example.com:8443/a/c?q=1#frag");
  EXPECT_EQ(u->protocol(), "https:");
  EXPECT_EQ(u->scheme(), "https");
  EXPECT_EQ(u->username(), "us%65r");
  EXPECT_EQ(u->password(), "p%40ss");
  EXPECT_EQ(u->host(), "example.com:8443");
  EXPECT_EQ(u->hostname(), "example.com");
  EXPECT_EQ(u->port(), "8443");
  EXPECT_EQ(u->port_number(), 8443);
  EXPECT_EQ(u->pathname(), "/a/c");
  EXPECT_EQ(u->search(), "?q=1");
  EXPECT_EQ(u->hash(), "#frag");
  EXPECT_EQ(u->origin(), "https://example.com:8443");
  EXPECT_TRUE(u->is_special());
  EXPECT_TRUE(u->has_credentials());
}

TEST(UrlParser, EmptyQueryAndFragmentDifferFromNull) {
  std::optional<url::Url> u = url::parse("https://h/p?#");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->search(), "");
  EXPECT_EQ(u->hash(), "");
  EXPECT_EQ(u->query(), std::optional<std::string_view>(""));
  EXPECT_EQ(u->fragment(), std::optional<std::string_view>(""));
  std::optional<url::Url> bare = url::parse("https://h/p");
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->query());
  EXPECT_FALSE(bare->fragment());
}

TEST(UrlParser, HostlessPathStartingWithEmptySegmentStaysUnambiguous) {
  // Without the "/." the serialization would read back with "p" as its host.
  std::optional<url::Url> u = url::parse("web+demo:/.//p/q");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->href(), "web+demo:/.//p/q");
  EXPECT_EQ(u->pathname(), "//p/q");
  EXPECT_FALSE(u->has_host());
  std::optional<url::Url> again = url::parse(u->href());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->pathname(), "//p/q");
  // Resolving against it keeps the path and re-adds the marker.
  std::optional<url::Url> rel = url::parse("r", &*u);
  ASSERT_TRUE(rel);
  EXPECT_EQ(rel->href(), "web+demo:/.//p/r");
}

TEST(UrlParser, BaseGivenAsText) {
  EXPECT_EQ(url::parse("../x?y", std::string_view("https://a.example/b/c/d"))->href(), "https://a.example/b/x?y");
  EXPECT_FALSE(url::parse("x", std::string_view("not a url")));
  EXPECT_FALSE(url::parse("x"));
}

TEST(UrlParser, OriginOfBlobAndOpaqueSchemes) {
  EXPECT_EQ(url::parse("blob:https://a.example:444/uuid")->origin(), "https://a.example:444");
  EXPECT_EQ(url::parse("blob:ftp://a.example/uuid")->origin(), "null");
  EXPECT_EQ(url::parse("file:///etc/hosts")->origin(), "null");
  EXPECT_EQ(url::parse("ravlo-app://localhost/index.html")->origin(), "null");
}

TEST(UrlParser, DomainToAsciiStrictAppliesHyphenStd3AndLengthRules) {
  struct Case {
    const char* input;
    std::optional<std::string> lenient, strict;
  };
  const std::string long_label(64, 'a');
  const Case cases[] = {
      {"Example.COM", "example.com", "example.com"},
      {"b\xC3\xBC" "cher.de", "xn--bcher-kva.de", "xn--bcher-kva.de"},
      {"-x.example", "-x.example", std::nullopt},
      {"a_b.example", "a_b.example", std::nullopt},
      {"a..b", "a..b", std::nullopt},
      {"exa%mple", std::nullopt, std::nullopt},
      {"\xE2\x80\x8D.example", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(url::domain_to_ascii(c.input), c.lenient) << c.input;
    EXPECT_EQ(url::domain_to_ascii(c.input, true), c.strict) << c.input;
  }
  EXPECT_TRUE(url::domain_to_ascii(long_label + ".example"));
  EXPECT_FALSE(url::domain_to_ascii(long_label + ".example", true));
}

}  // namespace
