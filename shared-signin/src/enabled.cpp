/*
 * Reads one environment variable as an opt-out: unset, invalid UTF-8 or other text means on; "0",
 * even with white space around it, means off.
 */
#include "shared_signin/enabled.h"

#include <cstdlib>
#include <string_view>

#include "shared_signin/text.h"

namespace shared_signin {

bool shared_signin_enabled() {
  const char* value = std::getenv("RAVLO_SHARED_SIGNIN");
  if (value == nullptr) return true;
  std::string_view text(value);
  if (!is_valid_utf8(text)) return true;
  return trim_white_space(text) != "0";
}

}  // namespace shared_signin
