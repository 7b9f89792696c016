#include "shell/update_base64.h"

#include <array>

namespace shell {
namespace {

// Every entry that is not a six-bit value has one of the two top bits set, so one test tells a run of plain
// alphabet bytes from anything that needs a closer look.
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

}  // namespace

std::optional<std::size_t> decode_update_base64(std::string_view text, std::span<std::uint8_t> out) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  std::uint8_t* o = out.data();
  std::uint32_t acc = 0;
  int bits = 0;
  for (;;) {
    // Between groups of four values nothing is pending, so eight plain bytes make six whole output bytes.
    if (bits == 0) {
      while (end - p >= 8) {
        const std::uint64_t a = kTable[p[0]], b = kTable[p[1]], c = kTable[p[2]], d = kTable[p[3]];
        const std::uint64_t e = kTable[p[4]], f = kTable[p[5]], g = kTable[p[6]], h = kTable[p[7]];
        if ((a | b | c | d | e | f | g | h) & 0xC0) break;
        const std::uint64_t v = a << 42 | b << 36 | c << 30 | d << 24 | e << 18 | f << 12 | g << 6 | h;
        o[0] = std::uint8_t(v >> 40);
        o[1] = std::uint8_t(v >> 32);
        o[2] = std::uint8_t(v >> 24);
        o[3] = std::uint8_t(v >> 16);
        o[4] = std::uint8_t(v >> 8);
        o[5] = std::uint8_t(v);
        o += 6;
        p += 8;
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
