// URL patterns after the WHATWG URL Pattern Standard: the constructor string
// parser, compiling each component once, and test/exec against URLs.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <url/result.h>
#include <url/url.h>

namespace url {

// URLPatternInit: each member absent unless given.
struct UrlPatternInit {
  std::optional<std::string> protocol, username, password, hostname, port, pathname, search, hash;
  std::optional<std::string> base_url;
};

struct UrlPatternOptions {
  bool ignore_case = false;
};

struct UrlPatternComponentResult {
  std::string input;
  // In group order; nullopt for a group that took no part in the match.
  std::vector<std::pair<std::string, std::optional<std::string>>> groups;
};

using UrlPatternInput = std::variant<std::string, UrlPatternInit>;

struct UrlPatternResult {
  std::vector<UrlPatternInput> inputs;
  UrlPatternComponentResult protocol, username, password, hostname, port, pathname, search, hash;
};

// Reads a pattern written as one string ("https://*.example.com/*") into its components.
Result<UrlPatternInit> parse_constructor_string(std::string_view input);

namespace detail {
struct CompiledUrlPattern;
}

class UrlPattern {
 public:
  // Errors name what is wrong (the standard's TypeError).
  static Result<UrlPattern> create(const UrlPatternInit& init, const UrlPatternOptions& options = {});
  static Result<UrlPattern> create(std::string_view input, std::optional<std::string_view> base_url = std::nullopt,
                                   const UrlPatternOptions& options = {});

  // The normalized pattern string of each component.
  const std::string& protocol() const;
  const std::string& username() const;
  const std::string& password() const;
  const std::string& hostname() const;
  const std::string& port() const;
  const std::string& pathname() const;
  const std::string& search() const;
  const std::string& hash() const;
  bool has_regexp_groups() const;

  bool test(const Url& url) const;
  bool test(std::string_view input, std::optional<std::string_view> base_url = std::nullopt) const;
  bool test(const UrlPatternInit& input) const;

  std::optional<UrlPatternResult> exec(const Url& url) const;
  std::optional<UrlPatternResult> exec(std::string_view input,
                                       std::optional<std::string_view> base_url = std::nullopt) const;
  std::optional<UrlPatternResult> exec(const UrlPatternInit& input) const;

  // The standard's match: an init dictionary together with a base URL is an error.
  Result<std::optional<UrlPatternResult>> match(const UrlPatternInput& input,
                                                std::optional<std::string_view> base_url) const;

 private:
  explicit UrlPattern(std::shared_ptr<const detail::CompiledUrlPattern> impl) : impl_(std::move(impl)) {}
  // Compiled once and shared by copies.
  std::shared_ptr<const detail::CompiledUrlPattern> impl_;
};

}  // namespace url
