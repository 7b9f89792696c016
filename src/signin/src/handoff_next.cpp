/*
 * Passes the parsed address's href, or the raw text when parsing fails, through same_origin_path
 * for the result.
 */
#include "signin/handoff_next.h"

#include <url/url.h>

#include "shared_signin/url.h"

namespace shell {

std::string handoff_next(std::string_view start_address) {
  if (auto parsed = url::parse(start_address)) return shared_signin::same_origin_path(parsed->href());
  return shared_signin::same_origin_path(start_address);
}

}  // namespace shell
