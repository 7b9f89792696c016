// The signed-out marker "signed-out-at": Unix milliseconds of the last sign-out everywhere.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace shared_signin {

// A signed decimal with optional "+" or "-", white space around it allowed; 0 for anything else.
std::int64_t parse_signed_out_at(std::string_view text);

// 0 when the file is missing or unreadable, or the directory is not safe to use.
std::int64_t read_signed_out_at(const std::filesystem::path& dir);

// Writes max(now_ms, previous + 1). Only under the device lock; failures are ignored.
void write_signed_out_at(const std::filesystem::path& dir);

}  // namespace shared_signin
