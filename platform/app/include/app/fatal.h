// A fatal stop: one message on standard error, then the process ends without unwinding.
#pragma once

#include <string_view>

namespace app {

[[noreturn]] void fatal(std::string_view message);

}  // namespace app
