// A URL pattern that a remote page's address must match for a grant to apply.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <url/url.h>
#include <url/url_pattern.h>

namespace acl {

class RemoteOriginPattern {
 public:
  RemoteOriginPattern(std::shared_ptr<const url::UrlPattern> pattern, std::string source)
      : pattern_(std::move(pattern)), source_(std::move(source)) {}

  bool matches(const url::Url& page) const { return pattern_->test(page); }
  const std::string& source() const { return source_; }
  // Copies of a grant share one compiled pattern.
  const std::shared_ptr<const url::UrlPattern>& compiled() const { return pattern_; }

 private:
  std::shared_ptr<const url::UrlPattern> pattern_;
  std::string source_;
};

// Reads the text as a URL Pattern constructor string; an absent, empty or "/" path and an absent or
// empty query or fragment become "*", so the origin covers every page under it.
// None when the text does not parse or the pattern does not compile.
std::optional<RemoteOriginPattern> parse_remote_origin_pattern(std::string_view text);

}  // namespace acl
