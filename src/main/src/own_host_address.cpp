/*
 * Accepts an address only when it is https on the panel's host name, and returns the parsed URL or
 * the reason for refusal. The panel is parsed first, so its failure is reported ahead of a bad
 * address.
 */
#include "shell/own_host_address.h"

namespace shell {

std::variant<url::Url, AddressRefusal> accept_own_host_address(std::string_view address,
                                                               std::string_view panel_address) {
  auto panel = url::parse(panel_address);
  if (!panel) return AddressRefusal::NoPanelAddress;
  auto parsed = url::parse(address);
  if (!parsed) return AddressRefusal::BadAddress;
  if (parsed->scheme() != "https" || !parsed->has_host() || parsed->hostname() != panel->hostname())
    return AddressRefusal::ForeignHost;
  return std::move(*parsed);
}

}  // namespace shell
