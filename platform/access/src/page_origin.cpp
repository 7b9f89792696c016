/*
 * Sorts a page address into local or remote by its scheme; an address that does not parse has no
 * origin at all.
 */
#include "access/page_origin.h"

namespace acl {

std::optional<PageOrigin> page_origin_of(std::string_view address, std::span<const std::string> framework_schemes) {
  std::optional<url::Url> parsed = url::parse(address);
  if (!parsed) return std::nullopt;
  for (const std::string& scheme : framework_schemes) {
    // Empty entries are skipped, so they never make a page local.
    if (!scheme.empty() && parsed->scheme() == scheme) return PageOrigin::local();
  }
  return PageOrigin::remote(std::move(*parsed));
}

}  // namespace acl
