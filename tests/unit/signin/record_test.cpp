#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "shared_signin/record.h"

namespace shared_signin {
namespace {

TEST(SharedRecordJson, CompactMembersInFixedOrder) {
  SharedRecord r{1, "u_42", "abcdefghijklmnop", 1700000000123};
  EXPECT_EQ(shared_record_to_json(r),
            R"({"v":1,"user_id":"u_42","refresh_token":"abcdefghijklmnop","updated_at":1700000000123})");

  SharedRecord slashes{1, "A-z", "a/b+c=d.e_f~g-h0123", -5};
  EXPECT_EQ(shared_record_to_json(slashes),
            R"({"v":1,"user_id":"A-z","refresh_token":"a/b+c=d.e_f~g-h0123","updated_at":-5})");
}

TEST(SharedRecordJson, EscapesWhatJsonRequires) {
  // A valid record never needs these, but the writer must still produce JSON for any record.
  SharedRecord odd{7, "q\"\\", std::string("t\n\x01/", 4), 0};
  EXPECT_EQ(shared_record_to_json(odd), R"({"v":7,"user_id":"q\"\\","refresh_token":"t\n\u0001/","updated_at":0})");
}

TEST(SharedRecordJson, RoundTripsThroughTheStrictReader) {
  auto r = new_shared_record("user", std::string(4096, 'x'));
  ASSERT_TRUE(r.has_value());
  auto back = decode_shared_record(shared_record_to_json(*r));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, *r);
}

struct NewRecordCase {
  const char* name;
  std::string user_id;
  std::string token;
  bool ok;
};

TEST(NewSharedRecord, AppliesTheRules) {
  const std::string t16(16, 'a');
  const NewRecordCase cases[] = {
      {"minimal", "u", t16, true},
      {"user id of 64", std::string(64, 'U'), t16, true},
      {"user id of 65", std::string(65, 'U'), t16, false},
      {"empty user id", "", t16, false},
      {"user id with a blank", "a b", t16, false},
      {"user id with a dot", "a.b", t16, false},
      {"user id with a non-ASCII letter", "\xC3\xA9t\xC3\xA9", t16, false},
      {"user id of all kinds", "Az09_-", t16, true},
      {"token of 15", "u", std::string(15, 'a'), false},
      {"token of 4096", "u", std::string(4096, '~'), true},
      {"token of 4097", "u", std::string(4097, 'a'), false},
      {"token with every allowed sign", "u", "Az09+-./=_~aaaaaa", true},
      {"token with a blank", "u", "aaaaaaaa aaaaaaaa", false},
      {"token with a byte above 127", "u", "aaaaaaaaaaaaaaaa\xC3\xA9", false},
      {"token with a colon", "u", "aaaaaaaa:aaaaaaaa", false},
  };
  for (const auto& c : cases) {
    auto r = new_shared_record(c.user_id, c.token);
    EXPECT_EQ(r.has_value(), c.ok) << c.name;
    if (r) {
      EXPECT_EQ(r->v, 1) << c.name;
      EXPECT_EQ(r->user_id, c.user_id) << c.name;
      EXPECT_EQ(r->refresh_token, c.token) << c.name;
    }
  }
}

TEST(NewSharedRecord, StampsTheCurrentTime) {
  std::int64_t before = now_ms();
  auto r = new_shared_record("u", std::string(16, 'a'));
  std::int64_t after = now_ms();
  ASSERT_TRUE(r.has_value());
  EXPECT_GE(r->updated_at, before);
  EXPECT_LE(r->updated_at, after);
  // Sanity: this is milliseconds since 1970, not seconds.
  EXPECT_GT(r->updated_at, 1'600'000'000'000);
}

TEST(UnixMs, TruncatesAndClampsBeforeTheEpoch) {
  using namespace std::chrono;
  system_clock::time_point epoch{};
  EXPECT_EQ(unix_ms(epoch), 0);
  EXPECT_EQ(unix_ms(epoch + seconds(2) + microseconds(999'999)), 2999);
  EXPECT_EQ(unix_ms(epoch - milliseconds(1)), 0);
  EXPECT_EQ(unix_ms(epoch - hours(24 * 365)), 0);
}

TEST(IsTokenText, ByteSet) {
  EXPECT_TRUE(is_token_text(""));
  EXPECT_TRUE(is_token_text("AZaz09+-./=_~"));
  for (char c : std::string(" !\"#$%&'()*,:;<>?@[\\]^`{|}\t\n")) {
    EXPECT_FALSE(is_token_text(std::string("ab") + c)) << "byte " << int(c);
  }
  EXPECT_FALSE(is_token_text(std::string("a\0b", 3)));
  EXPECT_FALSE(is_token_text("\x80"));
}

}  // namespace
}  // namespace shared_signin
