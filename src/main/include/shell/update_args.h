// Arguments of the update commands that the framework's reader does not cover.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/command.h"
#include "app/result.h"

namespace shell {

// A byte count: absent when missing or null; a JSON integer from 0 up, within 64 bits; anything else (a negative
// number, a fraction, a text) is the framework's invalid-arguments error.
app::Result<std::optional<std::uint64_t>> read_optional_count_arg(const app::CommandCall& call, std::string_view key);

}  // namespace shell
