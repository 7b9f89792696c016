// The hand-off address helpers on arbitrary bytes. percent_encode gives only unreserved characters
// and %XX and decodes back to its input; the hand-off address parses as an address on the platform
// whose two query values decode to the ticket and next; same_origin_path gives one leading "/" and
// a cut of its input; and the hand-off's next for any start address the shell accepts stays on the
// platform's host once a browser resolves it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <build_values.h>
#include <url/url.h>

#include "shared_signin/text.h"
#include "shared_signin/url.h"
#include "signin/handoff_next.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower case is never written
}

// Decodes what percent_encode writes; false on anything it would not write.
bool decode(std::string_view s, std::string& out) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c != '%') {
      if (!unreserved(c)) return false;
      out.push_back(static_cast<char>(c));
      continue;
    }
    if (s.size() - i < 3) return false;
    int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
    if (hi < 0 || lo < 0) return false;
    unsigned char byte = static_cast<unsigned char>(hi * 16 + lo);
    if (unreserved(byte)) return false;  // an unreserved byte is never encoded
    out.push_back(static_cast<char>(byte));
    i += 2;
  }
  return true;
}

void check_percent_encode(std::string_view input) {
  std::string encoded = shared_signin::percent_encode(input);
  std::string back;
  check(decode(encoded, back));
  check(back == input);
}

void check_handoff_url(std::string_view ticket, std::string_view next) {
  const std::string address = shared_signin::handoff_url(ticket, next);
  const std::string head = std::string(build_values::platform_origin) + "/api/sso/session?ticket=";
  check(address.compare(0, head.size(), head) == 0);
  auto parsed = url::parse(address);
  check(parsed.has_value());
  check(parsed->protocol() == "https:" && parsed->hostname() == build_values::webapp_host);
  check(parsed->pathname() == "/api/sso/session" && !parsed->fragment());
  // The query is exactly "ticket=" T "&next=" N, each decoding to its value.
  std::string_view query = parsed->search();
  check(query.substr(0, 8) == "?ticket=");
  query.remove_prefix(8);
  const auto amp = query.find('&');
  check(amp != std::string_view::npos && query.substr(amp, 6) == "&next=");
  std::string t, n;
  check(decode(query.substr(0, amp), t) && t == ticket);
  check(decode(query.substr(amp + 6), n) && n == next);
}

void check_same_origin_path(std::string_view input) {
  const std::string path = shared_signin::same_origin_path(input);
  check(!path.empty() && path[0] == '/');
  check(path.size() == 1 || path[1] != '/');
  // What follows the one "/" is the end of the trimmed input.
  const std::string_view trimmed = shared_signin::trim_white_space(input);
  std::string_view rest(path);
  rest.remove_prefix(1);
  check(rest.size() <= trimmed.size() && trimmed.substr(trimmed.size() - rest.size()) == rest);
}

void check_handoff_next(std::string_view input) {
  // The start addresses the shell accepts: https on the panel's host.
  auto start = url::parse(input);
  if (!start || start->protocol() != "https:" || start->hostname() != build_values::webapp_host) return;
  const std::string next = shell::handoff_next(input);
  static const url::Url origin = *url::parse(std::string(build_values::platform_origin) + "/");
  auto landed = url::parse(next, &origin);
  check(landed.has_value());
  check(landed->protocol() == "https:" && landed->hostname() == build_values::webapp_host && landed->port().empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_percent_encode(input);
  check_same_origin_path(input);
  check_handoff_next(input);
  const auto cut = input.find('\0');
  if (cut != std::string_view::npos) check_handoff_url(input.substr(0, cut), input.substr(cut + 1));
  else check_handoff_url(input, shared_signin::same_origin_path(input));
  return 0;
}
