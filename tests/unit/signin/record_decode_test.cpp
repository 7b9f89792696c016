#include <gtest/gtest.h>

#include <string>

#include "shared_signin/record.h"

namespace shared_signin {
namespace {

const std::string kToken = "tok0123456789abc";  // 16 bytes

std::string obj(const std::string& members) { return "{" + members + "}"; }
std::string good_members() {
  return R"("v":1,"user_id":"u1","refresh_token":")" + kToken + R"(","updated_at":1700000000000)";
}

struct DecodeCase {
  const char* name;
  std::string text;
  bool ok;
};

TEST(DecodeSharedRecord, AcceptsAndRefusesShapes) {
  const std::string t = kToken;
  const DecodeCase cases[] = {
      {"compact object", obj(good_members()), true},
      {"white space around and inside", " \t\r\n{ \"v\" : 1 ,\n\"user_id\":\"u1\", \"refresh_token\":\"" + t +
                                            "\" , \"updated_at\" : 5 }\n\t ",
       true},
      {"keys in another order", R"({"updated_at":5,"refresh_token":")" + t + R"(","user_id":"u1","v":1})", true},
      {"one extra key", obj(good_members() + R"(,"extra":{"deep":[1,{"v":2}]})"), true},
      {"extra keys of every kind", obj(R"("a":null,"b":true,"c":1.5,"d":"x","e":[],)" + good_members()), true},
      {"escapes decoded", R"({"v":1,"user_id":"\u0075\u0031","refresh_token":")" + t + R"(","updated_at":5})", true},
      {"array of four", R"([1,"u1",")" + t + R"(",5])", true},
      {"negative time", obj(R"("v":1,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":-12)"), true},
      {"largest time", obj(R"("v":1,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":9223372036854775807)"),
       true},
      {"smallest time",
       obj(R"("v":1,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":-9223372036854775808)"), true},

      {"empty text", "", false},
      {"white space only", "  \n", false},
      {"not JSON", "shared", false},
      {"a string", "\"" + t + "\"", false},
      {"a number", "1", false},
      {"null", "null", false},
      {"v twice", obj(R"("v":1,)" + good_members()), false},
      {"user_id twice", obj(good_members() + R"(,"user_id":"u1")"), false},
      {"missing updated_at", R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"("})", false},
      {"missing v", R"({"user_id":"u1","refresh_token":")" + t + R"(","updated_at":5})", false},
      {"array of three", R"([1,"u1",")" + t + R"("])", false},
      {"array of five", R"([1,"u1",")" + t + R"(",5,0])", false},
      {"array in another order", R"(["u1",1,")" + t + R"(",5])", false},
      {"nested array element", R"([[1],"u1",")" + t + R"(",5])", false},
      {"trailing characters", obj(good_members()) + "x", false},
      {"two values", obj(good_members()) + obj(good_members()), false},
      {"trailing comma", obj(good_members() + ","), false},
      {"byte-order mark", "\xEF\xBB\xBF" + obj(good_members()), false},
      {"v with a fraction", obj(R"("v":1.0,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":5)"), false},
      {"v with an exponent", obj(R"("v":1e0,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":5)"), false},
      {"v as a string", obj(R"("v":"1","user_id":"u1","refresh_token":")" + t + R"(","updated_at":5)"), false},
      {"v as true", obj(R"("v":true,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":5)"), false},
      {"v negative", obj(R"("v":-1,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":5)"), false},
      {"v 2", obj(R"("v":2,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":5)"), false},
      {"v 256", obj(R"("v":256,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":5)"), false},
      {"v 0", obj(R"("v":0,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":5)"), false},
      {"time with a fraction", obj(R"("v":1,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":5.5)"), false},
      {"time beyond 64 bits",
       obj(R"("v":1,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":9223372036854775808)"), false},
      {"time below 64 bits",
       obj(R"("v":1,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":-9223372036854775809)"), false},
      {"time as a string", obj(R"("v":1,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":"5")"), false},
      {"user id as a number", obj(R"("v":1,"user_id":7,"refresh_token":")" + t + R"(","updated_at":5)"), false},
      {"token as null", obj(R"("v":1,"user_id":"u1","refresh_token":null,"updated_at":5)"), false},
      {"token of 15", obj(R"("v":1,"user_id":"u1","refresh_token":")" + t.substr(1) + R"(","updated_at":5)"), false},
      {"token of 4097",
       obj(R"("v":1,"user_id":"u1","refresh_token":")" + std::string(4097, 'a') + R"(","updated_at":5)"), false},
      {"token of 4096",
       obj(R"("v":1,"user_id":"u1","refresh_token":")" + std::string(4096, 'a') + R"(","updated_at":5)"), true},
      {"token with an escaped blank",
       obj(R"("v":1,"user_id":"u1","refresh_token":"tok0123456789ab\u0020","updated_at":5)"), false},
      {"user id of 65", obj(R"("v":1,"user_id":")" + std::string(65, 'u') + R"(","refresh_token":")" + t +
                            R"(","updated_at":5)"),
       false},
      {"user id of 64", obj(R"("v":1,"user_id":")" + std::string(64, 'u') + R"(","refresh_token":")" + t +
                            R"(","updated_at":5)"),
       true},
      {"empty user id", obj(R"("v":1,"user_id":"","refresh_token":")" + t + R"(","updated_at":5)"), false},
      {"user id with a blank", obj(R"("v":1,"user_id":"u 1","refresh_token":")" + t + R"(","updated_at":5)"), false},
      {"user id with a non-ASCII letter",
       obj(R"("v":1,"user_id":"\u00e9","refresh_token":")" + t + R"(","updated_at":5)"), false},
      {"unterminated", "{\"v\":1", false},
      {"bad escape", obj(R"("v":1,"user_id":"u\x","refresh_token":")" + t + R"(","updated_at":5)"), false},
      {"lone surrogate escape", obj(R"("v":1,"user_id":"\ud800","refresh_token":")" + t + R"(","updated_at":5)"),
       false},
  };
  for (const auto& c : cases) {
    auto r = decode_shared_record(c.text);
    EXPECT_EQ(r.has_value(), c.ok) << c.name << ": " << c.text.substr(0, 120);
  }
}

TEST(DecodeSharedRecord, KeepsWhatWasStored) {
  auto r = decode_shared_record(R"({"updated_at":-3,"v":1,"user_id":"Ab_-9","refresh_token":"a/b+c=d.e_f~g-h01"})");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, (SharedRecord{1, "Ab_-9", "a/b+c=d.e_f~g-h01", -3}));

  auto a = decode_shared_record(R"([1,"u","0123456789abcdef",1700000000000])");
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(*a, (SharedRecord{1, "u", "0123456789abcdef", 1700000000000}));
}

TEST(DecodeSharedRecord, DeepNestingInAnExtraValueIsSkippedNotFatal) {
  std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_TRUE(decode_shared_record(obj(good_members() + R"(,"x":)" + deep)).has_value());
  EXPECT_FALSE(decode_shared_record(std::string(100000, '[')).has_value());
}

}  // namespace
}  // namespace shared_signin
