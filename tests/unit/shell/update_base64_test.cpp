#include <glib.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "shell/update_base64.h"

namespace {

std::optional<std::string> decode(std::string_view text) {
  auto bytes = shell::decode_update_base64(text);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

TEST(UpdateBase64, Grammar) {
  struct Case {
    std::string text;
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {"", std::string()},
      {"QUJD", std::string("ABC")},
      {"QUJDRA==", std::string("ABCD")},
      {"QUJDRA", std::string("ABCD")},                // no padding
      {"QUJDR", std::string("ABC")},                  // six bits left over are dropped
      {"Q", std::string()},
      {"QU\nJD\r\n", std::string("ABC")},             // line breaks anywhere
      {" Q\tU J D ", std::string("ABC")},
      {"QQ==QUJD", std::string("A")},                 // the first "=" ends the input, valid text after it too
      {"QQ=!!!", std::string("A")},                   // and whatever follows it
      {"=QUJD", std::string()},
      {"QUJD-", std::nullopt},                        // URL-safe alphabet is not this one
      {"QU_D", std::nullopt},
      {"QUJD\v", std::nullopt},                       // only tab, LF, CR and blank are skipped
      {std::string("QU\0D", 4), std::nullopt},
      {"QUJDQUJDQUJD\xc3\xa9", std::nullopt},
      {"+/+/", std::string("\xfb\xff\xbf")},
      {"AAAAAAAAAAAAAAAAAAAA+/8=", std::string(15, '\0') + "\xfb\xff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(decode(c.text), c.bytes);
  }
}

// GLib's encoder as the reference, over lengths and line breaks that cross the eight-byte fast path's edges.
TEST(UpdateBase64, RoundTripsTheReferenceEncoder) {
  std::mt19937 rng(7);
  for (std::size_t size = 0; size < 200; ++size) {
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) b = std::uint8_t(rng());
    gchar* encoded = g_base64_encode(bytes.data(), bytes.size());
    std::string text(encoded);
    g_free(encoded);
    SCOPED_TRACE(size);
    EXPECT_EQ(shell::decode_update_base64(text), bytes);
    // Line-wrapped at an odd width, as some encoders do.
    std::string wrapped;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (i % 7 == 6) wrapped += "\r\n";
      wrapped += text[i];
    }
    EXPECT_EQ(shell::decode_update_base64(wrapped), bytes);
    // A byte outside the alphabet anywhere before the padding fails the whole piece.
    if (size > 3) {
      std::string broken = text;
      broken[rng() % (text.size() - 2)] = '*';
      EXPECT_EQ(shell::decode_update_base64(broken), std::nullopt);
    }
  }
}

TEST(UpdateBase64, CapacityCoversTheLongestOutput) {
  for (std::size_t n = 0; n < 64; ++n) {
    std::string text(n, 'A');
    std::vector<std::uint8_t> out(shell::update_base64_capacity(n));
    auto got = shell::decode_update_base64(text, out);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, n * 6 / 8);
    EXPECT_GE(out.size(), n * 3 / 4 + 3);
  }
}

}  // namespace
