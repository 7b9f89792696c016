// IPv6: the IPv6 parser (with an embedded IPv4 tail) and the compressing serializer.
#include "host.h"

namespace url::detail {
namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Expects a character that is_hex accepted, since whatever is not a digit or a lowercase letter is
// treated as uppercase.
unsigned hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return static_cast<unsigned>(c - 'A' + 10);
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Here piece_index is the next piece to fill, and compress is the index just after the "::", or -1
// while none was seen. On failure the address may be left partly filled.
bool parse_ipv6(std::string_view input, uint16_t (&address)[8]) {
  for (auto& piece : address) piece = 0;
  int piece_index = 0;
  int compress = -1;
  size_t pointer = 0;
  const size_t n = input.size();
  auto c = [&]() -> int { return pointer < n ? static_cast<unsigned char>(input[pointer]) : -1; };

  if (c() == ':') {
    if (pointer + 1 >= n || input[pointer + 1] != ':') return false;
    pointer += 2;
    ++piece_index;
    compress = piece_index;
  }
  while (c() != -1) {
    if (piece_index == 8) return false;
    // The ':' after a piece is consumed with that piece, so one met here is the second of a pair.
    // It advances piece_index, which makes "::" stand for at least one zero piece.
    if (c() == ':') {
      if (compress != -1) return false;
      ++pointer;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && c() != -1 && is_hex(static_cast<char>(c()))) {
      value = value * 0x10 + hex_digit(static_cast<char>(c()));
      ++pointer;
      ++length;
    }
    if (c() == '.') {
      if (length == 0) return false;
      // The characters just read as hex are really the first decimal octet, so go back and read
      // them again.
      pointer -= static_cast<size_t>(length);
      // The IPv4 tail fills two pieces, so it can start at piece 6 at the latest.
      if (piece_index > 6) return false;
      int numbers_seen = 0;
      while (c() != -1) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (c() == '.' && numbers_seen < 4)
            ++pointer;
          else
            return false;
        }
        if (c() == -1 || !is_digit(static_cast<char>(c()))) return false;
        while (c() != -1 && is_digit(static_cast<char>(c()))) {
          int number = c() - '0';
          // The value -1 means no digit yet. A zero followed by another digit is refused, so "0"
          // passes and "01" fails.
          if (ipv4_piece == -1)
            ipv4_piece = number;
          else if (ipv4_piece == 0)
            return false;
          else
            ipv4_piece = ipv4_piece * 10 + number;
          if (ipv4_piece > 255) return false;
          ++pointer;
        }
        // Two octets share one piece: 192 and then 168 give 192 * 256 + 168 = 0xC0A8.
        address[piece_index] = static_cast<uint16_t>(address[piece_index] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return false;
      break;
    } else if (c() == ':') {
      ++pointer;
      // A single ':' must be followed by something, so "1:" fails here.
      if (c() == -1) return false;
    } else if (c() != -1) {
      return false;
    }
    address[piece_index] = static_cast<uint16_t>(value);
    ++piece_index;
  }
  if (compress != -1) {
    // Moves the pieces written after the "::" to the end, last one first, and leaves zeros in the
    // gap. For "1::2" the 2 sits at index 2 with compress 2 and piece_index 3, so one swap takes
    // it to index 7.
    int swaps = piece_index - compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return false;
  }
  return true;
}

void serialize_ipv6(const uint16_t (&address)[8], std::string& out) {
  // The first longest run of two or more zero pieces is compressed.
  int compress = -1, best = 1;
  for (int i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best) {
      best = j - i;
      compress = i;
    }
    i = j;
  }
  static constexpr char hex[] = "0123456789abcdef";
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (compress == i) {
      // The piece before the run has already written its own ':', so one more completes the pair;
      // at index 0 nothing came before.
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    unsigned v = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      unsigned d = (v >> shift) & 0xF;
      // Drops leading zeros but keeps the last digit: 0x00a0 prints "a0" and 0 prints "0".
      if (d || started || shift == 0) {
        out += hex[d];
        started = true;
      }
    }
    if (i != 7) out += ':';
  }
}

}  // namespace url::detail
