// One compiled URL pattern component: its pattern string, its regular expression
// (ICU's engine) with the group names, and a plain matcher for the common shapes.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/regex.h>
#include <url/result.h>

#include "pattern_parser.h"


namespace url::detail {

struct PatternComponent {
  PatternComponent();
  PatternComponent(PatternComponent&&) noexcept;
  PatternComponent& operator=(PatternComponent&&) noexcept;
  ~PatternComponent();

  std::string pattern_string;
  std::string regular_expression;  // as the standard writes it (ECMAScript syntax)
  std::vector<std::string> group_names;
  // The regular expression's group number of each name: a named group inside a custom
  // regexp takes a number too, and is not reported.
  std::vector<int32_t> group_numbers;
  // ECMAScript never lets an optional group match the empty string (it takes the
  // zero-iteration path and leaves the group undefined); ICU's engine does. For a
  // group of its own under '?', an empty capture is therefore reported as undefined.
  std::vector<bool> empty_is_undefined;
  bool has_regexp_groups = false;
  std::unique_ptr<icu::RegexPattern> regex;

  // Fixed text and full wildcards only, case-sensitive: the component is a glob of
  // literal pieces joined by "match anything", and needs no regular expression.
  enum class Shape { regex_only, anything, exact, glob } shape = Shape::regex_only;
  std::vector<std::string> pieces;  // glob: the literal before the first wildcard, between them, and after the last
};

Result<PatternComponent> compile_component(std::string_view input, EncodingCallback encoding_callback,
                                           const PatternOptions& options);

// True when the component's regular expression matches the whole input. ascii_only says the
// input is known to hold no line terminator and no non-ASCII (a component of a parsed URL).
bool component_test(const PatternComponent& component, std::string_view input, bool ascii_only = false);

// The groups of a match in group order (nullopt for a group that took no part), or nullopt.
std::optional<std::vector<std::optional<std::string>>> component_exec(const PatternComponent& component,
                                                                      std::string_view input);

// ECMAScript (unicode sets mode) regular expression text to ICU's syntax; nullopt when it is
// not valid ECMAScript in a way ICU would accept.
std::optional<std::string> ecmascript_to_icu(std::string_view source);

}  // namespace url::detail
