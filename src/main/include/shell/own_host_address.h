// Whether an address from a page may be opened by the shell: an https address on the panel's own host.
#pragma once

#include <string_view>
#include <variant>

#include <url/url.h>

namespace shell {

enum class AddressRefusal {
  NoPanelAddress,  // the built-in panel address does not parse
  BadAddress,      // the given text is no URL
  ForeignHost,     // not https, no host, or another host
};

// The parsed address when it is accepted. Only the host is compared (the parser's lower-case form), so
// any port, path, query, fragment or user information passes.
std::variant<url::Url, AddressRefusal> accept_own_host_address(std::string_view address,
                                                               std::string_view panel_address);

}  // namespace shell
