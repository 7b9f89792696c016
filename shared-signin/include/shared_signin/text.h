// Small text helpers shared by the sign-in code.
#pragma once

#include <string_view>

namespace shared_signin {

// Drops Unicode white space (the White_Space property) from both ends of UTF-8 text.
// Bytes that are not valid UTF-8 are never taken for white space.
std::string_view trim_white_space(std::string_view text);

bool is_valid_utf8(std::string_view text);

}  // namespace shared_signin
