// The page-side script of every panel window, embedded when the program is built.
#pragma once

#include <string_view>

namespace shell {

std::string_view bridge_script();

}  // namespace shell
