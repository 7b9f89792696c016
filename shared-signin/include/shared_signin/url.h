// Address and locale helpers; pure functions on text.
#pragma once

#include <string>
#include <string_view>

namespace shared_signin {

// platform_origin + "/api/sso/session?ticket=" + encoded ticket + "&next=" + encoded next.
std::string handoff_url(std::string_view ticket, std::string_view next);

// Keeps ASCII letters, digits and - . _ ~; every other byte becomes %XX (upper-case hex).
std::string percent_encode(std::string_view bytes);

// Path, query and fragment of an address (or of a path), starting with exactly one "/".
std::string same_origin_path(std::string_view text);

// "fa", "fas", "per", "pes" or "prs" before the first - . @ _ (ASCII case ignored, blanks trimmed).
bool is_persian_locale(std::string_view locale);

}  // namespace shared_signin
