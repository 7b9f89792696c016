#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace context::detail {

// The built-in tables are fixed at build time; failing to build them leaves nothing to run.
[[noreturn]] inline void fatal_stop(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::exit(EXIT_FAILURE);
}

}  // namespace context::detail
