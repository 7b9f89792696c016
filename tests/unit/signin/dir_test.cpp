// The environment-driven switches and names, and the marker's number format.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "shared_signin/enabled.h"
#include "shared_signin/marker.h"
#include "shared_signin/signin_dir.h"
#include "shared_signin/text.h"

namespace shared_signin {
namespace {

// Sets (or unsets, with nullopt) variables for one scope and puts the old values back.
class EnvScope {
 public:
  EnvScope(std::initializer_list<std::pair<const char*, std::optional<std::string>>> vars) {
    for (const auto& [name, value] : vars) {
      const char* old = std::getenv(name);
      saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
  }
  ~EnvScope() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(HomeHash, KnownValues) {
  EXPECT_EQ(home_hash(""), 0x84222325u);
  EXPECT_EQ(home_hash("/root"), 0xd5b83f0au);
  // Not valid UTF-8: nothing is hashed.
  EXPECT_EQ(home_hash("/home/\xff"), 0x84222325u);
  EXPECT_NE(home_hash("/home/a"), home_hash("/home/b"));
}

struct DirCase {
  const char* name;
  std::optional<std::string> signin, runtime, tmp, home;
  std::string expected;
};

TEST(SigninDir, FromTheEnvironment) {
  const std::nullopt_t unset = std::nullopt;
  const DirCase cases[] = {
      {"explicit directory wins", "/x/y", "/run/user/1000", "/t", "/root", "/x/y"},
      {"explicit directory taken as is", "rel/dir/", unset, unset, unset, "rel/dir/"},
      {"empty explicit directory is ignored", "", "/run/user/1000", unset, "/root",
       "/run/user/1000/ravlo-signin-d5b83f0a"},
      {"runtime directory", unset, "/run/user/1000", "/t", "/root", "/run/user/1000/ravlo-signin-d5b83f0a"},
      {"empty runtime directory is ignored", unset, "", "/t", "/root", "/t/ravlo-signin-d5b83f0a"},
      {"no HOME", unset, "/run/user/7", unset, unset, "/run/user/7/ravlo-signin-84222325"},
      {"no runtime directory nor TMPDIR", unset, unset, unset, "/root", "/tmp/ravlo-signin-d5b83f0a"},
      {"empty TMPDIR counts as unset", unset, unset, "", unset, "/tmp/ravlo-signin-84222325"},
      {"HOME not UTF-8", unset, "/r", unset, "/home/\xfe", "/r/ravlo-signin-84222325"},
  };
  for (const auto& c : cases) {
    EnvScope env{{"RAVLO_SIGNIN_DIR", c.signin}, {"XDG_RUNTIME_DIR", c.runtime}, {"TMPDIR", c.tmp}, {"HOME", c.home}};
    EXPECT_EQ(signin_dir().string(), c.expected) << c.name;
  }
}

TEST(SharedSigninEnabled, OffOnlyForATrimmedZero) {
  const std::pair<std::optional<std::string>, bool> cases[] = {
      {std::nullopt, true}, {"0", false}, {" 0 ", false}, {"\n0\n", false}, {"\t0", false},
      {"00", true},         {"", true},   {"false", true}, {"no", true},     {"1", true},
      {"0 0", true},        {"\xff" "0", true},
  };
  for (const auto& [value, on] : cases) {
    EnvScope env{{"RAVLO_SHARED_SIGNIN", value}};
    EXPECT_EQ(shared_signin_enabled(), on) << (value ? "\"" + *value + "\"" : "unset");
  }
}

TEST(ParseSignedOutAt, NumberFormat) {
  const std::pair<std::string, std::int64_t> cases[] = {
      {"123", 123},
      {"  123 \n", 123},
      {"+5", 5},
      {"-7", -7},
      {"0", 0},
      {"1700000000000\n", 1700000000000},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", 0},
      {"-9223372036854775809", 0},
      {"12a", 0},
      {"", 0},
      {" \n", 0},
      {"+", 0},
      {"-", 0},
      {"+-5", 0},
      {"++5", 0},
      {"1 2", 0},
      {"0x10", 0},
      {"1.5", 0},
      {"\xff" "12", 0},
      {"\xC2\xA0" "42\xE3\x80\x80", 42},  // Unicode white space is trimmed as well
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(parse_signed_out_at(text), value) << "\"" << text << "\"";
  }
}

TEST(TrimWhiteSpace, UnicodeWhiteSpaceAtBothEnds) {
  EXPECT_EQ(trim_white_space(" \t\n\r\v\f a b \n"), "a b");
  EXPECT_EQ(trim_white_space("\xE2\x80\xA8x\xC2\x85"), "x");
  EXPECT_EQ(trim_white_space("\xC2\xA0"), "");
  // A stray continuation byte is no white space.
  EXPECT_EQ(trim_white_space("\xA0x"), "\xA0x");
  EXPECT_EQ(trim_white_space("x\x85"), "x\x85");
}

}  // namespace
}  // namespace shared_signin
