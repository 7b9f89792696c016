#include <gtest/gtest.h>

#include "shared_signin/url.h"

namespace shared_signin {
namespace {

TEST(SameOriginPath, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://app.ravlo.io/app/velquin?standalone=1&sv=1.0.0.14", "/app/velquin?standalone=1&sv=1.0.0.14"},
      {"https://other.example", "/"},
      {"https://app.ravlo.io?x=1", "/?x=1"},
      {"https://app.ravlo.io#top", "/#top"},
      {"https://app.ravlo.io//other/x", "/other/x"},
      {"https://app.ravlo.io///other/x", "/other/x"},
      {"//other/x", "/other/x"},
      {"relative/x", "/x"},
      {"relative", "/"},
      {"/a?u=https://evil.example/b", "/b"},
      {"", "/"},
      {"   ", "/"},
      {" \thttps://h/p \n", "/p"},
      {"https://h/a//b", "/a//b"},
      {"https://user:pw@h:8443/p?q#f", "/p?q#f"},
      {"/", "/"},
      {"//", "/"},
      {"?//x", "/?//x"},
      {"#", "/#"},
      {"mailto:x@y/z", "/z"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(same_origin_path(in), out) << "\"" << in << "\"";
}

TEST(PercentEncode, Table) {
  EXPECT_EQ(percent_encode("a b/c?d=\xC3\xA9"), "a%20b%2Fc%3Fd%3D%C3%A9");
  EXPECT_EQ(percent_encode("A-z.0_9~"), "A-z.0_9~");
  EXPECT_EQ(percent_encode(""), "");
  EXPECT_EQ(percent_encode("+&%#"), "%2B%26%25%23");
  EXPECT_EQ(percent_encode(std::string("\0\xff", 2)), "%00%FF");
}

TEST(HandoffUrl, OriginPathAndEncodedValues) {
  EXPECT_EQ(handoff_url("tk/1+=", "/app/velquin?standalone=1&sv=1.0.0.14"),
            "https://app.ravlo.io/api/sso/session?ticket=tk%2F1%2B%3D"
            "&next=%2Fapp%2Fvelquin%3Fstandalone%3D1%26sv%3D1.0.0.14");
  EXPECT_EQ(handoff_url("", ""), "https://app.ravlo.io/api/sso/session?ticket=&next=");
}

TEST(IsPersianLocale, Table) {
  const std::pair<const char*, bool> cases[] = {
      {"fa_IR.UTF-8", true}, {"FA", true},    {"fa-IR", true}, {"Fa@latin", true}, {"pes_IR", true},
      {"prs", true},         {"per", true},   {"fas", true},   {" fa ", true},     {"fa.UTF-8", true},
      {"far", false},        {"en_US.UTF-8", false}, {"C", false}, {"fa:en", false}, {"fa,en", false},
      {"f a", false},        {"", false},     {"   ", false},  {"_fa", false},     {"\xC3\xA9", false},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(is_persian_locale(in), out) << "\"" << in << "\"";
}

}  // namespace
}  // namespace shared_signin
