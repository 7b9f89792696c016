// The URL parser on arbitrary bytes. Beyond "no crash": a parsed URL's serialization
// parses again to the same serialization, and its getters reassemble to it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <url/url.h>

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

std::string reassemble(const url::Url& u) {
  std::string s(u.protocol());
  if (u.has_host()) {
    s += "//";
    if (u.has_credentials()) {
      s += u.username();
      if (!u.password().empty()) s.append(":").append(u.password());
      s += "@";
    }
    s += u.host();
  } else if (!u.has_opaque_path() && u.pathname().substr(0, 2) == "//") {
    s += "/.";
  }
  s += u.pathname();
  if (auto q = u.query()) s.append("?").append(*q);
  if (auto f = u.fragment()) s.append("#").append(*f);
  return s;
}

void check_url(const url::Url& u) {
  check(reassemble(u) == u.href());
  check(u.host() == (u.port().empty() ? std::string(u.hostname()) : std::string(u.hostname()) + ":" + std::string(u.port())));
  check(u.search().empty() || u.search().front() == '?');
  check(u.hash().empty() || u.hash().front() == '#');
  std::optional<url::Url> again = url::parse(u.href());
  check(again.has_value());
  check(again->href() == u.href());
  check(again->origin() == u.origin());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  static const url::Url special_base = *url::parse("https://user:pass@example.com:8080/a/b/c?q=1#f");
  static const url::Url file_base = *url::parse("file:///C:/dir/file");
  static const url::Url opaque_base = *url::parse("web+demo:/.//p/q?x");
  if (auto u = url::parse(input)) check_url(*u);
  for (const url::Url* base : {&special_base, &file_base, &opaque_base})
    if (auto u = url::parse(input, base)) check_url(*u);
  url::domain_to_ascii(input);
  url::domain_to_ascii(input, true);
  return 0;
}
