// Where the calling page is, as the web engine reports it (never as the page claims).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include <url/url.h>

namespace acl {

struct PageOrigin {
  // Served by the framework itself on one of its own schemes.
  struct Local {};
  // Any other page, with its full address.
  struct Remote {
    url::Url url;
  };

  std::variant<Local, Remote> value;

  static PageOrigin local() { return {Local{}}; }
  static PageOrigin remote(url::Url url) { return {Remote{std::move(url)}}; }
  bool is_local() const { return std::holds_alternative<Local>(value); }
  const url::Url* remote_url() const {
    const Remote* r = std::get_if<Remote>(&value);
    return r != nullptr ? &r->url : nullptr;
  }
};

// The origin of a page at this address: Local when its scheme is one the framework serves itself
// (compared after parsing, so in lower case), Remote with the parsed address otherwise.
// None when the address does not parse; such a caller matches no grant.
std::optional<PageOrigin> page_origin_of(std::string_view address, std::span<const std::string> framework_schemes);

}  // namespace acl
