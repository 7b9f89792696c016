// JSON text from a web process into a value, quickly for large strings (an update piece is megabytes).
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace app {

// The value of the text, exactly as nlohmann::json::parse gives it (the same types, numbers and
// duplicate-key rule), or nothing when the text is not JSON.
std::optional<nlohmann::json> parse_json_text(std::string_view text);

}  // namespace app
