#include "pattern_component.h"

#include <unicode/regex.h>
#include <unicode/utext.h>

namespace url::detail {

PatternComponent::PatternComponent() = default;
PatternComponent::PatternComponent(PatternComponent&&) noexcept = default;
PatternComponent& PatternComponent::operator=(PatternComponent&&) noexcept = default;
PatternComponent::~PatternComponent() = default;

namespace {

constexpr int32_t match_step_limit = 100;

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void choose_shape(PatternComponent& c, const std::vector<Part>& parts, const PatternOptions& options) {
  if (options.ignore_case) return;
  std::vector<std::string> pieces(1);
  for (const Part& part : parts) {
    if (part.modifier != PartModifier::none) return;
    if (part.type == PartType::fixed_text) {
      pieces.back() += part.value;
    } else if (part.type == PartType::full_wildcard) {
      pieces.back() += part.prefix;
      pieces.emplace_back(part.suffix);
    } else {
      return;
    }
  }
  if (pieces.size() == 1) {
    c.shape = PatternComponent::Shape::exact;
  } else if (pieces.size() == 2 && pieces[0].empty() && pieces[1].empty()) {
    c.shape = PatternComponent::Shape::anything;
  } else {
    c.shape = PatternComponent::Shape::glob;
  }
  c.pieces = std::move(pieces);
}

// Literal pieces joined by wildcards: the first and last are anchored, the middle
// ones are found leftmost in turn, which is enough to decide whether a match exists.
bool glob_matches(const std::vector<std::string>& pieces, std::string_view input) {
  const std::string& first = pieces.front();
  const std::string& last = pieces.back();
  if (input.size() < first.size() + last.size()) return false;
  if (input.substr(0, first.size()) != first) return false;
  if (input.substr(input.size() - last.size()) != last) return false;
  size_t at = first.size();
  const size_t end = input.size() - last.size();
  for (size_t i = 1; i + 1 < pieces.size(); ++i) {
    size_t found = input.substr(0, end).find(pieces[i], at);
    if (found == std::string_view::npos) return false;
    at = found + pieces[i].size();
  }
  return true;
}

// The plain matcher stands in for ".*" only where ECMAScript's "." matches every
// character: no line terminator, and no non-ASCII byte (U+2028 and U+2029).
bool plain_input(std::string_view input) {
  for (char ch : input) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n' || c == '\r' || c >= 0x80) return false;
  }
  return true;
}

// Numbers the capturing groups in order of their opening parenthesis, as both engines do,
// and returns the numbers of the unnamed ones: those are the parts' groups.
std::vector<int32_t> unnamed_group_numbers(std::string_view s) {
  std::vector<int32_t> out;
  int32_t number = 0;
  int class_depth = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\\') {
      ++i;
      continue;
    }
    if (class_depth > 0) {
      if (c == '[') ++class_depth;
      if (c == ']') --class_depth;
      continue;
    }
    if (c == '[') {
      class_depth = 1;
    } else if (c == '(') {
      const std::string_view rest = s.substr(i + 1);
      if (rest.empty() || rest[0] != '?') {
        out.push_back(++number);
      } else if (rest.size() > 2 && rest[1] == '<' && rest[2] != '=' && rest[2] != '!') {
        ++number;
      }
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> ecmascript_to_icu(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 16);
  int class_depth = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\\') {
      if (i + 1 >= s.size()) return std::nullopt;
      const char d = s[i + 1];
      if (is_ascii_letter(d)) {
        // Unicode sets mode allows no identity escape of a letter.
        if (std::string_view("dDwWsSfnrtvcxupPk").find(d) == std::string_view::npos &&
            !(d == 'b' || d == 'B'))
          return std::nullopt;
        if (d == 'u' && i + 2 < s.size() && s[i + 2] == '{') {
          out += "\\x{";
          i += 2;
          continue;
        }
        if (d == 'b' && class_depth > 0) {
          out += "\\x{8}";  // backspace inside a class
          ++i;
          continue;
        }
      }
      out += c;
      out += d;
      ++i;
      continue;
    }
    if (class_depth == 0) {
      if (c == '[') {
        if (s.substr(i, 3) == "[^]") {
          out += "[\\x{0}-\\x{10FFFF}]";
          i += 2;
          continue;
        }
        if (s.substr(i, 2) == "[]") {
          out += "(?!)";
          ++i;
          continue;
        }
        class_depth = 1;
        out += c;
        continue;
      }
      if (c == '.') {
        out += "[^\\n\\r\\x{2028}\\x{2029}]";
        continue;
      }
      out += c;
      continue;
    }
    if (c == '[') ++class_depth;
    if (c == ']') --class_depth;
    // ICU reads '$' and '{' inside a set as its own syntax; ECMAScript wants them literal
    // (and escaped, in unicode sets mode, for '{').
    if (c == '$') {
      out += "\\$";
      continue;
    }
    out += c;
  }
  if (class_depth != 0) return std::nullopt;
  return out;
}

Result<PatternComponent> compile_component(std::string_view input, EncodingCallback encoding_callback,
                                           const PatternOptions& options) {
  Result<std::vector<Part>> parts = parse_pattern_string(input, options, encoding_callback);
  if (!parts) return Result<PatternComponent>::failure(parts.error());
  PatternComponent c;
  RegularExpressionAndNames re = generate_regular_expression_and_name_list(*parts, options);
  c.regular_expression = std::move(re.regular_expression);
  c.group_names = std::move(re.names);
  std::optional<std::string> icu_source = ecmascript_to_icu(c.regular_expression);
  if (!icu_source)
    return Result<PatternComponent>::failure("invalid regular expression " + c.regular_expression);
  UErrorCode status = U_ZERO_ERROR;
  UParseError parse_error;
  const uint32_t flags = options.ignore_case ? UREGEX_CASE_INSENSITIVE : 0;
  c.regex.reset(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(*icu_source), flags, parse_error, status));
  if (U_FAILURE(status) || !c.regex) {
    return Result<PatternComponent>::failure("invalid regular expression " + c.regular_expression + " (" +
                                             u_errorName(status) + ")");
  }
  // ICU and ECMAScript must agree on the number of groups, or group names would be misplaced.
  c.group_numbers = unnamed_group_numbers(c.regular_expression);
  if (c.group_numbers.size() != c.group_names.size())
    return Result<PatternComponent>::failure("unexpected groups in " + c.regular_expression);
  for (const Part& part : *parts)
    if (part.type != PartType::fixed_text)
      c.empty_is_undefined.push_back(part.modifier == PartModifier::optional && part.prefix.empty() &&
                                     part.suffix.empty());
  c.pattern_string = generate_pattern_string(*parts, options);
  for (const Part& part : *parts)
    if (part.type == PartType::regexp) c.has_regexp_groups = true;
  choose_shape(c, *parts, options);
  return c;
}

bool component_test(const PatternComponent& c, std::string_view input, bool ascii_only) {
  switch (c.shape) {
    case PatternComponent::Shape::exact:
      return input == c.pieces.front();
    case PatternComponent::Shape::anything:
      if (ascii_only || plain_input(input)) return true;
      break;
    case PatternComponent::Shape::glob:
      if (ascii_only || plain_input(input)) return glob_matches(c.pieces, input);
      break;
    case PatternComponent::Shape::regex_only:
      break;
  }
  return component_exec(c, input).has_value();
}

std::optional<std::vector<std::optional<std::string>>> component_exec(const PatternComponent& c,
                                                                      std::string_view input) {
  UErrorCode status = U_ZERO_ERROR;
  UText text = UTEXT_INITIALIZER;
  utext_openUTF8(&text, input.data(), static_cast<int64_t>(input.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  std::unique_ptr<icu::RegexMatcher> matcher(c.regex->matcher(status));
  std::optional<std::vector<std::optional<std::string>>> result;
  if (U_SUCCESS(status) && matcher) {
    // Nested quantifiers ("**" in a pattern, or a custom regexp) can backtrack for
    // exponentially long on an input that fails; past this many engine steps (counted,
    // not timed) the input is taken as not matching.
    matcher->setTimeLimit(match_step_limit, status);
    matcher->reset(&text);
    if (matcher->matches(status) && U_SUCCESS(status)) {
      result.emplace();
      for (size_t i = 0; i < c.group_numbers.size(); ++i) {
        const int32_t g = c.group_numbers[i];
        const int64_t start = matcher->start64(g, status);
        const int64_t end = matcher->end64(g, status);
        if (U_FAILURE(status) || start < 0 || (start == end && c.empty_is_undefined[i])) {
          status = U_ZERO_ERROR;
          result->emplace_back(std::nullopt);
        } else {
          result->emplace_back(std::string(input.substr(static_cast<size_t>(start), static_cast<size_t>(end - start))));
        }
      }
    }
  }
  utext_close(&text);
  return result;
}

}  // namespace url::detail
