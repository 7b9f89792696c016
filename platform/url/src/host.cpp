// The host parser: IPv6 in brackets, opaque hosts for non-special URLs, and
// domains (domain to ASCII, then IPv4 when the domain ends in a number).
#include "host.h"

#include "percent_encode.h"

namespace url::detail {

bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<':
    case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

bool parse_opaque_host(std::string_view input, std::string& out) {
  for (char ch : input)
    if (is_forbidden_host_code_point(static_cast<unsigned char>(ch))) return false;
  append_percent_encoded(out, input, c0_control_set);
  return true;
}

bool parse_host(std::string_view input, bool is_opaque, std::string& out) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return false;
    uint16_t address[8];
    if (!parse_ipv6(input.substr(1, input.size() - 2), address)) return false;
    out += '[';
    serialize_ipv6(address, out);
    out += ']';
    return true;
  }
  if (is_opaque) return parse_opaque_host(input, out);

  const size_t begin = out.size();
  if (input.find('%') == std::string_view::npos) {
    if (!domain_to_ascii(input, false, out)) return false;
  } else {
    std::string decoded;
    append_percent_decoded(decoded, input);
    if (!domain_to_ascii(decoded, false, out)) return false;
  }
  std::string_view ascii(out.data() + begin, out.size() - begin);
  if (ends_in_a_number(ascii)) {
    std::optional<uint32_t> ipv4 = parse_ipv4(ascii);
    if (!ipv4) return false;
    out.resize(begin);
    serialize_ipv4(*ipv4, out);
  }
  return true;
}

}  // namespace url::detail
