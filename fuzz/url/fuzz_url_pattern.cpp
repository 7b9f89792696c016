// URL patterns on arbitrary text: "pattern\ninput[\nbase]". Compiling and matching must not
// crash, and the plain matcher (test on a parsed URL) must agree with ICU's engine (exec).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <url/url_pattern.h>

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t first = text.find('\n');
  const std::string_view pattern_text = text.substr(0, first);
  std::string_view input = first == std::string_view::npos ? std::string_view() : text.substr(first + 1);
  std::optional<std::string_view> base;
  if (const size_t second = input.find('\n'); second != std::string_view::npos) {
    base = input.substr(second + 1);
    input = input.substr(0, second);
  }

  url::Result<url::UrlPattern> pattern = url::UrlPattern::create(pattern_text, base);
  if (!pattern) check(!pattern.error().empty());
  // The same text as one component of an init dictionary, case-insensitive.
  url::UrlPatternInit init;
  init.pathname = std::string(pattern_text);
  init.hostname = std::string(input);
  url::Result<url::UrlPattern> from_init = url::UrlPattern::create(init, {.ignore_case = true});
  if (from_init) from_init->test(init);

  if (!pattern) return 0;
  pattern->test(input, base);
  pattern->exec(input, base);
  if (std::optional<url::Url> u = url::parse(input)) check(pattern->test(*u) == pattern->exec(*u).has_value());
  return 0;
}
