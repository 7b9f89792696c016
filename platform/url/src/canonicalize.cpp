#include "canonicalize.h"

#include <url/url.h>

#include "host.h"
#include "percent_encode.h"

namespace url::detail {
namespace {

// A URL parsed with a state override keeps its leading and trailing spaces but
// still loses every tab and newline.
std::string without_tab_or_newline(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char ch : value)
    if (ch != '\t' && ch != '\n' && ch != '\r') out += ch;
  return out;
}

bool is_scheme_code_point(char c, bool first) {
  const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return alpha;
  return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

std::optional<std::string> canonicalize_protocol(std::string_view value) {
  if (value.empty()) return std::string();
  std::string scheme = without_tab_or_newline(value);
  if (scheme.empty()) return std::nullopt;
  for (size_t i = 0; i < scheme.size(); ++i) {
    if (!is_scheme_code_point(scheme[i], i == 0)) return std::nullopt;
    if (scheme[i] >= 'A' && scheme[i] <= 'Z') scheme[i] = static_cast<char>(scheme[i] - 'A' + 'a');
  }
  return scheme;
}

std::optional<std::string> canonicalize_username(std::string_view value) {
  std::string out;
  append_percent_encoded(out, value, userinfo_set);
  return out;
}

std::optional<std::string> canonicalize_password(std::string_view value) { return canonicalize_username(value); }

// The host state with a hostname state override on "https://dummy.invalid/".
std::optional<std::string> canonicalize_hostname(std::string_view value) {
  if (value.empty()) return std::string();
  const std::string input = without_tab_or_newline(value);
  bool inside_brackets = false;
  size_t end = 0;
  for (; end < input.size(); ++end) {
    const char c = input[end];
    if (c == ':' && !inside_brackets) return std::nullopt;
    if (c == '/' || c == '?' || c == '#' || c == '\\') break;
    if (c == '[') inside_brackets = true;
    if (c == ']') inside_brackets = false;
  }
  if (end == 0) return std::nullopt;
  std::string out;
  if (!parse_host(std::string_view(input).substr(0, end), false, out)) return std::nullopt;
  return out;
}

std::optional<std::string> canonicalize_ipv6_hostname(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != '[' && c != ']' && c != ':') return std::nullopt;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

// The port state with a state override: leading digits only, the default port of the scheme elided.
std::optional<std::string> canonicalize_port(std::string_view value, std::optional<std::string_view> protocol) {
  if (value.empty()) return std::string();
  const std::string input = without_tab_or_newline(value);
  uint32_t port = 0;
  size_t digits = 0;
  for (; digits < input.size() && input[digits] >= '0' && input[digits] <= '9'; ++digits) {
    port = port * 10 + static_cast<uint32_t>(input[digits] - '0');
    if (port > 65535) return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  if (protocol && static_cast<int>(port) == default_port(*protocol)) return std::string();
  return std::to_string(port);
}

// The path start state with a state override on a URL record without a scheme.
// A "/-" in front keeps a relative value from gaining a slash or losing a leading dot.
std::optional<std::string> canonicalize_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  const bool leading_slash = value.front() == '/';
  std::string input = leading_slash ? std::string() : std::string("/-");
  input += without_tab_or_newline(value);

  std::string path;
  size_t pointer = 1;  // the path start state consumes the first '/'
  size_t segment_begin = 0;
  bool open = false;
  auto shorten = [&] {
    size_t last = path.rfind('/');
    path.resize(last == std::string::npos ? 0 : last);
  };
  for (;; ++pointer) {
    const bool at_end = pointer >= input.size();
    if (!open) {
      path += '/';
      segment_begin = path.size();
      open = true;
    }
    if (at_end || input[pointer] == '/') {
      std::string_view segment(path.data() + segment_begin, path.size() - segment_begin);
      auto lower = [](std::string_view s) {
        std::string l(s);
        for (char& ch : l) ch = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
        return l;
      };
      const std::string l = lower(segment);
      const bool double_dot = l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
      const bool single_dot = l == "." || l == "%2e";
      if (double_dot) {
        path.resize(segment_begin - 1);
        shorten();
        if (at_end) path += '/';
      } else if (single_dot) {
        path.resize(segment_begin - 1);
        if (at_end) path += '/';
      }
      open = false;
      if (at_end) break;
      continue;
    }
    const char ch = input[pointer];
    append_percent_encoded(path, std::string_view(&ch, 1), path_set);
  }
  if (!leading_slash) {
    if (path.size() < 2) return std::string();
    path.erase(0, 2);
  }
  return path;
}

// The opaque path state with a state override: C0 controls and non-ASCII are encoded.
std::optional<std::string> canonicalize_opaque_pathname(std::string_view value) {
  std::string out;
  const std::string input = without_tab_or_newline(value);
  append_percent_encoded(out, input, c0_control_set);
  return out;
}

// The query state with a state override on a special URL: '#' is part of the query.
std::optional<std::string> canonicalize_search(std::string_view value) {
  std::string out;
  append_percent_encoded(out, without_tab_or_newline(value), special_query_set);
  return out;
}

std::optional<std::string> canonicalize_hash(std::string_view value) {
  std::string out;
  append_percent_encoded(out, without_tab_or_newline(value), fragment_set);
  return out;
}

}  // namespace url::detail
