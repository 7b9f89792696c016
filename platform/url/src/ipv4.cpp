// IPv4: the number forms of the IPv4 parser (decimal, octal, hex, 1 to 4 parts).
#include <array>

#include "host.h"

namespace url::detail {
namespace {

// Values are saturated well above 2^32 so that overlong numbers still compare as too large.
constexpr uint64_t saturate = uint64_t{1} << 40;

// The IPv4 number parser.
std::optional<uint64_t> parse_ipv4_number(std::string_view input) {
  // An empty part is no number, which is what rejects "1..2" and an empty host in parse_ipv4.
  if (input.empty()) return std::nullopt;
  unsigned radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  // Only a bare "0x" or "0X" arrives here empty, and it counts as zero. The octal branch strips
  // one of at least two characters, so it leaves something to read.
  if (input.empty()) return 0;
  uint64_t value = 0;
  for (char ch : input) {
    unsigned digit;
    if (ch >= '0' && ch <= '9') {
      digit = static_cast<unsigned>(ch - '0');
    } else if (radix == 16 && ch >= 'a' && ch <= 'f') {
      digit = static_cast<unsigned>(ch - 'a' + 10);
    } else if (radix == 16 && ch >= 'A' && ch <= 'F') {
      digit = static_cast<unsigned>(ch - 'A' + 10);
    } else {
      return std::nullopt;
    }
    // Catches 8 and 9 under the octal radix, so "08" is no number.
    if (digit >= radix) return std::nullopt;
    value = value * radix + digit;
    // Clamping after each digit keeps value at or below 2^40, so the next multiplication by at
    // most 16 stays far inside 64 bits however long the input is.
    if (value > saturate) value = saturate;
  }
  return value;
}

}  // namespace

bool ends_in_a_number(std::string_view input) {
  if (!input.empty() && input.back() == '.') {
    if (input.size() == 1) return false;
    input.remove_suffix(1);
  }
  size_t dot = input.rfind('.');
  std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
  if (!last.empty()) {
    // Plain digits count before the number parser is asked, so "09" is a number here although
    // parse_ipv4_number rejects it as octal.
    bool digits = true;
    for (char ch : last) digits = digits && ch >= '0' && ch <= '9';
    if (digits) return true;
  }
  return parse_ipv4_number(last).has_value();
}

std::optional<uint32_t> parse_ipv4(std::string_view input) {
  if (!input.empty() && input.back() == '.') input.remove_suffix(1);
  std::array<uint64_t, 4> numbers{};
  size_t count = 0;
  size_t start = 0;
  while (true) {
    size_t dot = input.find('.', start);
    std::string_view part = input.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // Tested before the store, so a fifth part cannot write past the array.
    if (count == 4) return std::nullopt;
    auto n = parse_ipv4_number(part);
    if (!n) return std::nullopt;
    numbers[count++] = *n;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  for (size_t i = 0; i + 1 < count; ++i)
    if (numbers[i] > 255) return std::nullopt;
  // The last part fills all the octets that the earlier parts leave over. With two parts the limit
  // is 2^24, so "1.256" is accepted and becomes 1.0.1.0.
  const uint64_t limit = uint64_t{1} << (8 * (5 - count));
  if (numbers[count - 1] >= limit) return std::nullopt;
  uint64_t ipv4 = numbers[count - 1];
  for (size_t i = 0; i + 1 < count; ++i) ipv4 += numbers[i] << (8 * (3 - i));
  return static_cast<uint32_t>(ipv4);
}

void serialize_ipv4(uint32_t address, std::string& out) {
  for (int i = 3; i >= 0; --i) {
    unsigned octet = (address >> (8 * i)) & 0xFF;
    char digits[3];
    int n = 0;
    // Runs at least once so that a zero octet prints "0"; the digits come out lowest first and are
    // appended in reverse.
    do {
      digits[n++] = static_cast<char>('0' + octet % 10);
      octet /= 10;
    } while (octet);
    while (n) out += digits[--n];
    if (i) out += '.';
  }
}

}  // namespace url::detail
