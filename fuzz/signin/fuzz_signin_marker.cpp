// The signed-out marker's reader on arbitrary bytes, against a reference that decodes UTF-8 and
// tests white space with ICU; and every 64-bit value, written as the marker is written and wrapped
// in white space, reads back as itself.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "shared_signin/marker.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// The code points of the text, or false when it is not UTF-8.
bool decode(std::string_view s, std::u32string& out) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const int32_t n = static_cast<int32_t>(s.size());
  for (int32_t i = 0; i < n;) {
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (c < 0) return false;
    out.push_back(static_cast<char32_t>(c));
  }
  return true;
}

std::int64_t reference(std::string_view text) {
  std::u32string s;
  if (!decode(text, s)) return 0;
  std::size_t b = 0, e = s.size();
  while (b < e && u_isUWhiteSpace(static_cast<UChar32>(s[b]))) ++b;
  while (e > b && u_isUWhiteSpace(static_cast<UChar32>(s[e - 1]))) --e;
  if (b == e) return 0;
  bool negative = false;
  if (s[b] == U'+' || s[b] == U'-') {
    negative = s[b] == U'-';
    ++b;
  }
  if (b == e) return 0;
  // Accumulated as a negative number, whose range holds the most negative value too.
  std::int64_t value = 0;
  for (std::size_t i = b; i < e; ++i) {
    if (s[i] < U'0' || s[i] > U'9') return 0;
    std::int64_t digit = s[i] - U'0';
    if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10) return 0;
    value = value * 10 - digit;
  }
  if (!negative) {
    if (value == std::numeric_limits<std::int64_t>::min()) return 0;
    value = -value;
  }
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check(shared_signin::parse_signed_out_at(input) == reference(input));

  if (size >= 8) {
    std::int64_t value;
    std::memcpy(&value, data, 8);
    static const char* const kSpace[] = {"", " ", "\n", "\t\r\n", "\u00A0", "\u3000 "};
    const char* before = kSpace[data[size - 1] % 6];
    const char* after = kSpace[(data[size - 1] / 6) % 6];
    std::string written = std::string(before) + std::to_string(value) + "\n" + after;
    check(shared_signin::parse_signed_out_at(written) == value);
  }
  return 0;
}
