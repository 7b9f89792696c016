// The getters that need more than one range, the origin, and domain to ASCII.
#include <url/url.h>

#include "host.h"

namespace url {

// A URL ending in a bare "?" gives an empty view, while one without a "?" gives nullopt.
std::optional<std::string_view> Url::query() const {
  if (query_begin_ == npos) return std::nullopt;
  const uint32_t end = fragment_begin_ != npos ? fragment_begin_ : static_cast<uint32_t>(buffer_.size());
  return range(query_begin_ + 1, end);
}

std::optional<std::string_view> Url::fragment() const {
  if (fragment_begin_ == npos) return std::nullopt;
  return range(fragment_begin_ + 1, static_cast<uint32_t>(buffer_.size()));
}

// Keeps the leading "?", but a bare "?" gives an empty view, so here an empty query and a missing
// one look the same.
std::string_view Url::search() const {
  if (query_begin_ == npos) return {};
  const uint32_t end = fragment_begin_ != npos ? fragment_begin_ : static_cast<uint32_t>(buffer_.size());
  return end - query_begin_ > 1 ? range(query_begin_, end) : std::string_view();
}

std::string_view Url::hash() const {
  if (fragment_begin_ == npos) return {};
  const uint32_t end = static_cast<uint32_t>(buffer_.size());
  // A length of 1 means only the "#" is there.
  return end - fragment_begin_ > 1 ? range(fragment_begin_, end) : std::string_view();
}

// Builds a tuple origin for the listed schemes and gives "null" for the rest.
std::string Url::origin() const {
  const std::string_view s = scheme();
  if (s == "blob") {
    // A blob URL takes the origin of the URL in its path. Only http and https inner URLs recurse,
    // so the nesting stops after one level.
    std::optional<Url> inner = parse(pathname());
    if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) return inner->origin();
    return "null";
  }
  if (s == "http" || s == "https" || s == "ws" || s == "wss" || s == "ftp") {
    std::string out(protocol());
    out += "//";
    out += host();
    return out;
  }
  return "null";
}

std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict) {
  std::string out;
  if (!detail::domain_to_ascii(domain, be_strict, out)) return std::nullopt;
  return out;
}

}  // namespace url
