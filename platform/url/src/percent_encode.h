// The percent-encode sets and percent-decoding.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace url::detail {

// One bit per byte value: set when the byte must be percent-encoded. Every byte
// >= 0x80 is in every set, so encoding the UTF-8 bytes one by one is the same as
// UTF-8 percent-encoding each code point.
struct EncodeSet {
  std::array<uint64_t, 4> bits{};
  constexpr bool contains(unsigned char c) const { return (bits[c >> 6] >> (c & 63)) & 1u; }
  constexpr EncodeSet with(std::string_view chars) const {
    EncodeSet s = *this;
    for (char ch : chars) {
      auto c = static_cast<unsigned char>(ch);
      s.bits[c >> 6] |= uint64_t{1} << (c & 63);
    }
    return s;
  }
};

constexpr EncodeSet make_c0_control_set() {
  EncodeSet s;
  for (unsigned c = 0; c < 256; ++c)
    if (c <= 0x1F || c > 0x7E) s.bits[c >> 6] |= uint64_t{1} << (c & 63);
  return s;
}

inline constexpr EncodeSet c0_control_set = make_c0_control_set();
inline constexpr EncodeSet fragment_set = c0_control_set.with(" \"<>`");
inline constexpr EncodeSet query_set = c0_control_set.with(" \"#<>");
inline constexpr EncodeSet special_query_set = query_set.with("'");
inline constexpr EncodeSet path_set = query_set.with("?^`{}");
inline constexpr EncodeSet userinfo_set = path_set.with("/:;=@[\\]^|");
inline constexpr EncodeSet component_set = userinfo_set.with("$%&+,");
inline constexpr EncodeSet form_urlencoded_set = component_set.with("!'()~");

inline void append_percent_encoded_byte(std::string& out, unsigned char c) {
  static constexpr char hex[] = "0123456789ABCDEF";
  const char enc[3] = {'%', hex[c >> 4], hex[c & 15]};
  out.append(enc, 3);
}

// Appends input to out, percent-encoding the bytes in set.
inline void append_percent_encoded(std::string& out, std::string_view input, const EncodeSet& set) {
  size_t run = 0;
  for (size_t i = 0; i < input.size(); ++i) {
    auto c = static_cast<unsigned char>(input[i]);
    if (set.contains(c)) {
      out.append(input.data() + run, i - run);
      append_percent_encoded_byte(out, c);
      run = i + 1;
    }
  }
  out.append(input.data() + run, input.size() - run);
}

inline int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// percent-decode: "%XY" with two hex digits becomes one byte; anything else stays.
void append_percent_decoded(std::string& out, std::string_view input);

}  // namespace url::detail
