#include <gtest/gtest.h>

#include <string>

#include "app/command.h"
#include "app/json_text.h"

namespace {

using nlohmann::json;

// Same value and the same kind at every level (0u and 0 compare equal in nlohmann, but a reader that asks
// for an unsigned number tells them apart).
void expect_same(const json& got, const json& want) {
  ASSERT_EQ(got.type(), want.type()) << got.dump() << " vs " << want.dump();
  if (want.is_object()) {
    ASSERT_EQ(got.size(), want.size());
    for (auto it = want.begin(); it != want.end(); ++it) {
      ASSERT_TRUE(got.contains(it.key())) << it.key();
      expect_same(got.at(it.key()), it.value());
    }
  } else if (want.is_array()) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) expect_same(got[i], want[i]);
  } else if (want.is_number_float()) {
    EXPECT_EQ(got.dump(), want.dump());
  } else {
    EXPECT_EQ(got, want);
  }
}

TEST(JsonText, ReadsEveryTextAsNlohmannDoes) {
  const std::string deep = std::string(3000, '[') + std::string(3000, ']');
  const std::string texts[] = {
      "{}", "[]", "null", "true", " {\"a\" : [1, -1, 0, 1.5, -2.5e-3, 1E2, -0.0, 0.0] } ", "[-0]", "[0, -0]",
      "{\"date\": \"2026-01\", \"n\": 0}", "[1e400]", "[-1e400]",
      // Integers at and past the 64-bit limits.
      "[9223372036854775807, 9223372036854775808, 18446744073709551615, -9223372036854775808]",
      "[18446744073709551616]", "[-9223372036854775809]", "[123456789012345678901234567890]",
      "{\"k\": 1, \"k\": \"later wins\"}",
      R"({"s": "tab\t quote\" slash\/ back\\ nul\u0000 e\u00e9 pair\ud83d\ude00 \u2028"})",
      "{\"\xc3\xa9\": \"\xe2\x82\xac\"}",
      deep,
      // Not JSON.
      "", " ", "{", "{\"a\":}", "[1,]", "01", "1.", "{\"a\":1} x", "'a'", "NaN", "\"\\ud800\"", "\"\\x\"",
      "\"raw\x01control\"", "\"\xff\"", "\"\xc3\"", "[1] [2]", "{a:1}",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 80));
    auto want = json::parse(text, nullptr, false);
    auto got = app::parse_json_text(text);
    if (want.is_discarded()) {
      EXPECT_FALSE(got.has_value());
    } else {
      ASSERT_TRUE(got.has_value());
      expect_same(*got, want);
    }
  }
}

// An update piece: megabytes of one string, read whole, and again after a small call (the kept parser).
TEST(JsonText, LargeStringsWholeAcrossCalls) {
  std::string big(12 << 20, 'A');
  for (std::size_t i = 0; i < big.size(); i += 7) big[i] = '+';
  for (int round = 0; round < 2; ++round) {
    auto got = app::parse_json_text("{\"data\":\"" + big + "\"}");
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->at("data").get_ref<const std::string&>(), big);
    auto small = app::parse_json_text("{\"n\":2}");
    ASSERT_TRUE(small.has_value());
    EXPECT_EQ(small->at("n"), 2u);
  }
}

app::CommandCall call_with(json args) {
  return app::CommandCall{"cmd", std::move(args), app::Window(nullptr), app::App(nullptr),
                          app::Resolver([](bool, json) {}), true, ""};
}

// The in-place reader keeps the copying reader's rule and texts, and gives the text held in the call.
TEST(StringViewArg, SameRuleAsStringArgWithoutCopy) {
  const json cases[] = {json{{"data", "abc"}}, json{{"data", ""}}, json::object(), json{{"data", 3}},
                        json{{"data", nullptr}}, json::array({"data"})};
  for (const json& args : cases) {
    SCOPED_TRACE(args.dump());
    auto call = call_with(args);
    auto copied = app::read_string_arg(call, "data");
    auto viewed = app::read_string_view_arg(call, "data");
    ASSERT_EQ(copied.ok(), viewed.ok());
    if (!copied) {
      EXPECT_EQ(viewed.error(), copied.error());
      continue;
    }
    EXPECT_EQ(viewed.value(), copied.value());
    EXPECT_EQ(viewed.value().data(), call.args.at("data").get_ref<const std::string&>().data());
  }
}

}  // namespace
