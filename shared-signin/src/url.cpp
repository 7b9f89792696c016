#include "shared_signin/url.h"

#include <build_values.h>

#include "shared_signin/text.h"

namespace shared_signin {
namespace {

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::string percent_encode(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (unsigned char c : bytes) {
    if (is_unreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

std::string handoff_url(std::string_view ticket, std::string_view next) {
  std::string out = build_values::platform_origin;
  out += "/api/sso/session?ticket=";
  out += percent_encode(ticket);
  out += "&next=";
  out += percent_encode(next);
  return out;
}

std::string same_origin_path(std::string_view text) {
  text = trim_white_space(text);
  // The first "://" anywhere counts, so an address hidden in a query cannot pass for the path.
  if (auto scheme_end = text.find("://"); scheme_end != std::string_view::npos) text.remove_prefix(scheme_end + 3);
  auto cut = text.find_first_of("/?#");
  if (cut == std::string_view::npos) return "/";
  text.remove_prefix(cut);
  // A run of leading slashes would read as another authority ("//other/x"); keep one.
  while (text.size() > 1 && text[0] == '/' && text[1] == '/') text.remove_prefix(1);
  std::string out;
  if (text.empty() || text.front() != '/') out.push_back('/');
  out += text;
  return out;
}

bool is_persian_locale(std::string_view locale) {
  locale = trim_white_space(locale);
  if (locale.empty()) return false;
  if (auto cut = locale.find_first_of("-.@_"); cut != std::string_view::npos) locale = locale.substr(0, cut);
  std::string lower(locale);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower == "fa" || lower == "fas" || lower == "per" || lower == "pes" || lower == "prs";
}

}  // namespace shared_signin
