// Label globs as the access check uses them for window labels.
#include <gtest/gtest.h>
#include <url/label_glob.h>

namespace {

struct Case {
  const char* pattern;
  const char* label;
  bool matches;
};

TEST(LabelGlob, MatchesAsShellPatterns) {
  const Case cases[] = {
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "main ", false},
      {"main", "mai", false},
      {"ravlo-battle-*", "ravlo-battle-", true},
      {"ravlo-battle-*", "ravlo-battle-7/x", true},
      {"ravlo-battle-*", "ravlo-game", false},
      {"ravlo-battle-*", "RAVLO-battle-1", false},
      {"private-*", "private-", true},
      {"private-*", "xprivate-1", false},
      {"*", "", true},
      {"*", ".hidden/any", true},
      {"?", "\xC3\xA9", true},  // one code point, two bytes
      {"?", "ab", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"a**c", "abc", true},
      {"*x", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxy", false},
      {"[abc]1", "b1", true},
      {"[abc]1", "d1", false},
      {"[!abc]1", "d1", true},
      {"[!abc]1", "a1", false},
      {"w[0-9]", "w5", true},
      {"w[0-9]", "wa", false},
      {"[]]", "]", true},
      {"[a-]", "-", true},
      {"[*?]", "*", true},
      {"[*?]", "x", false},
      {"\xC3\xA9t\xC3\xA9-*", "\xC3\xA9t\xC3\xA9-1", true},
      {"[\xC3\xA0-\xC3\xBF]", "\xC3\xA9", true},
  };
  for (const Case& c : cases) {
    auto glob = url::LabelGlob::compile(c.pattern);
    ASSERT_TRUE(glob) << c.pattern << ": " << glob.error();
    EXPECT_EQ(glob->matches(c.label), c.matches) << c.pattern << " vs " << c.label;
    EXPECT_EQ(glob->source(), c.pattern);
  }
}

TEST(LabelGlob, BadPatternsAreErrors) {
  for (const char* bad : {"[abc", "x[!", "[z-a]", "\xFF"}) {
    auto glob = url::LabelGlob::compile(bad);
    EXPECT_FALSE(glob) << bad;
    EXPECT_FALSE(glob.error().empty()) << bad;
  }
}

TEST(LabelGlob, ConvertsToOptionalForCallersThatNeedNoMessage) {
  std::optional<url::LabelGlob> ok = url::LabelGlob::compile("main");
  std::optional<url::LabelGlob> bad = url::LabelGlob::compile("[");
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ok->matches("main"));
  EXPECT_FALSE(bad);
}

}  // namespace
