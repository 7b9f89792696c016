/*
 * Parses semantic versions and prints them back. Parsing cuts the text from the right: build
 * metadata first, then the pre-release, then the three numbers. The plus must be handled before
 * the hyphen, because build metadata may itself contain hyphens, as in "1.0.0+a-b".
 */
#include "app/semver.h"

#include <charconv>

namespace app {
namespace {

bool is_alnum_or_hyphen(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<std::uint64_t> numeric(std::string_view s) {
  // "0" is accepted but "01" is not, and neither is an empty part.
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars reports a value that does not fit in 64 bits, so an oversized number fails instead
  // of wrapping.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Splits dot-separated identifiers; numeric pre-release identifiers must not have leading zeros.
std::optional<std::vector<std::string>> identifiers(std::string_view s, bool pre_release) {
  std::vector<std::string> out;
  while (true) {
    auto dot = s.find('.');
    std::string_view id = s.substr(0, dot);
    // Catches an empty list, a doubled dot and a leading or trailing dot, as in "a..b" or "a.".
    if (id.empty()) return std::nullopt;
    for (char c : id)
      if (!is_alnum_or_hyphen(c)) return std::nullopt;
    // For a pre-release, "01" is refused while "0" and "01a" pass; build metadata may hold "001".
    if (pre_release && all_digits(id) && id.size() > 1 && id[0] == '0') return std::nullopt;
    out.emplace_back(id);
    if (dot == std::string_view::npos) return out;
    s.remove_prefix(dot + 1);
  }
}

}  // namespace

std::optional<SemVer> SemVer::parse(std::string_view text) {
  SemVer v;
  auto plus = text.find('+');
  if (plus != std::string_view::npos) {
    auto build = identifiers(text.substr(plus + 1), false);
    if (!build) return std::nullopt;
    v.build_metadata = std::move(*build);
    text = text.substr(0, plus);
  }
  // The first hyphen starts the pre-release and later ones belong to it: "1.0.0-a-b" has the
  // single identifier "a-b".
  auto minus = text.find('-');
  if (minus != std::string_view::npos) {
    auto pre = identifiers(text.substr(minus + 1), true);
    if (!pre) return std::nullopt;
    v.pre_release = std::move(*pre);
    text = text.substr(0, minus);
  }
  std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    auto dot = text.find('.');
    if ((i < 2) != (dot != std::string_view::npos)) return std::nullopt;
    auto n = numeric(text.substr(0, dot));
    if (!n) return std::nullopt;
    *parts[i] = *n;
    if (dot != std::string_view::npos) text.remove_prefix(dot + 1);
  }
  return v;
}

std::string SemVer::to_string() const {
  std::string s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  // The first identifier follows a hyphen and the others a dot, so "rc" and "1" print as "-rc.1";
  // an empty list prints nothing.
  for (std::size_t i = 0; i < pre_release.size(); ++i) s += (i ? "." : "-") + pre_release[i];
  for (std::size_t i = 0; i < build_metadata.size(); ++i) s += (i ? "." : "+") + build_metadata[i];
  return s;
}

}  // namespace app
