// The script each panel window runs before the page's own: the start values, then the bridge script.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// The text between double quotes with \" \\ \n \r \t \0 escaped and other control or non-printable
// characters as \u{hex}: a valid script string literal for any input, invalid UTF-8 bytes included.
std::string quoted_literal(std::string_view text);

std::string main_window_script(std::string_view start_address, std::string_view boot_language,
                               std::string_view bridge_script);

}  // namespace shell
