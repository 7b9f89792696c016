// The URL Pattern parser: pattern string to part list, and the part list to a
// regular expression (ECMAScript syntax, as the standard writes it) and back to
// a normalized pattern string.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <url/result.h>

namespace url::detail {

enum class PartType { fixed_text, regexp, segment_wildcard, full_wildcard };
enum class PartModifier { none, optional, zero_or_more, one_or_more };

struct Part {
  PartType type;
  std::string value;
  PartModifier modifier = PartModifier::none;
  std::string name, prefix, suffix;
};

struct PatternOptions {
  std::string delimiter_code_point;  // "" or one ASCII character
  std::string prefix_code_point;
  bool ignore_case = false;
};

inline const PatternOptions default_options{};
inline const PatternOptions hostname_options{".", "", false};
inline const PatternOptions pathname_options{"/", "/", false};

using EncodingCallback = std::optional<std::string> (*)(std::string_view);

inline constexpr std::string_view full_wildcard_regexp_value = ".*";

std::string escape_regexp_string(std::string_view input);
std::string escape_pattern_string(std::string_view input);
std::string generate_segment_wildcard_regexp(const PatternOptions& options);

Result<std::vector<Part>> parse_pattern_string(std::string_view input, const PatternOptions& options,
                                               EncodingCallback encoding_callback);

struct RegularExpressionAndNames {
  std::string regular_expression;
  std::vector<std::string> names;
};
RegularExpressionAndNames generate_regular_expression_and_name_list(const std::vector<Part>& parts,
                                                                    const PatternOptions& options);
std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options);

}  // namespace url::detail
