#include "shell/update_base64.h"

#include <array>
#include <cstring>

namespace shell {
namespace {

// Byte by byte: a six-bit value, or what else the byte means.
constexpr std::uint8_t kSkip = 0x40;
constexpr std::uint8_t kEnd = 0x41;
constexpr std::uint8_t kBad = 0x80;

constexpr std::array<std::uint8_t, 256> make_table() {
  std::array<std::uint8_t, 256> t{};
  for (auto& v : t) v = kBad;
  for (int i = 0; i < 26; ++i) {
    t['A' + i] = std::uint8_t(i);
    t['a' + i] = std::uint8_t(26 + i);
  }
  for (int i = 0; i < 10; ++i) t['0' + i] = std::uint8_t(52 + i);
  t['+'] = 62;
  t['/'] = 63;
  for (unsigned char c : {'\t', '\n', '\r', ' '}) t[c] = kSkip;
  t['='] = kEnd;
  return t;
}

constexpr std::array<std::uint8_t, 256> kTable = make_table();

// The same values already shifted into their place in a group of four, so that a group is four lookups and
// three ORs; anything that is not a six-bit value sets bits above the 24 of the group.
constexpr std::uint32_t kNotValue = 0xFF000000u;

constexpr std::array<std::uint32_t, 256> make_shifted(int shift) {
  std::array<std::uint32_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = kTable[c] < 64 ? std::uint32_t(kTable[c]) << shift : kNotValue;
  return t;
}

constexpr auto kShift18 = make_shifted(18);
constexpr auto kShift12 = make_shifted(12);
constexpr auto kShift6 = make_shifted(6);
constexpr auto kShift0 = make_shifted(0);

inline std::uint32_t group(const unsigned char* p) {
  return kShift18[p[0]] | kShift12[p[1]] | kShift6[p[2]] | kShift0[p[3]];
}

// Writes the group's three bytes and one spare one, which the next group or the slack at the end overwrites.
inline void put_group(std::uint8_t* o, std::uint32_t g) {
  std::uint32_t be = __builtin_bswap32(g << 8);
  std::memcpy(o, &be, 4);
}

}  // namespace

std::optional<std::size_t> decode_update_base64(std::string_view text, std::span<std::uint8_t> out) {
  if (out.size() < update_base64_capacity(text.size())) return std::nullopt;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  std::uint8_t* o = out.data();
  std::uint32_t acc = 0;
  int bits = 0;
  for (;;) {
    // Between groups nothing is pending, so runs of plain alphabet bytes go four at a time. The output has room
    // for the spare byte: it is never fuller than three quarters of the text read, plus 3.
    if (bits == 0) {
      while (end - p >= 8) {
        const std::uint32_t g1 = group(p), g2 = group(p + 4);
        if ((g1 | g2) & kNotValue) break;
        put_group(o, g1);
        put_group(o + 3, g2);
        o += 6;
        p += 8;
      }
      if (end - p >= 4) {
        const std::uint32_t g = group(p);
        if (!(g & kNotValue)) {
          put_group(o, g);
          o += 3;
          p += 4;
          continue;
        }
      }
    }
    if (p == end) break;
    const std::uint8_t v = kTable[*p++];
    if (v < 64) {
      acc = acc << 6 | v;
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        *o++ = std::uint8_t(acc >> bits);
      }
    } else if (v == kSkip) {
      continue;
    } else if (v == kEnd) {
      break;
    } else {
      return std::nullopt;
    }
  }
  return std::size_t(o - out.data());
}

std::optional<std::vector<std::uint8_t>> decode_update_base64(std::string_view text) {
  std::vector<std::uint8_t> out(update_base64_capacity(text.size()));
  auto n = decode_update_base64(text, out);
  if (!n) return std::nullopt;
  out.resize(*n);
  return out;
}

}  // namespace shell
