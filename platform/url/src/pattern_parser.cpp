/*
 * Turns a pattern string into an ordered list of parts, and turns such a list back into an
 * ECMAScript regular expression or a normalized pattern string. Parsing tokenizes the whole input
 * first, then walks the tokens once; literal text gathers in a buffer that is encoded and flushed
 * as a part before the next group is added. The generators work from the parts and options alone.
 * Wildcard parts are stored without their regexp text, so the generators need the same options the
 * parts were parsed with.
 */
#include "pattern_parser.h"

#include "pattern_tokenizer.h"

namespace url::detail {

// Works byte by byte: every byte of a multi-byte UTF-8 sequence is 0x80 or above, so none can
// equal one of these ASCII characters. "a.b/" becomes "a\.b\/".
std::string escape_regexp_string(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (char c : input) {
    if (std::string_view(".+*?^${}()[]|/\\").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// Escapes a smaller set than the regexp version, just the characters that pattern syntax gives a
// meaning: "a.b*" becomes "a.b\*", with the dot left alone.
std::string escape_pattern_string(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (char c : input) {
    if (std::string_view("+*?:{}()\\").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// A "/" delimiter gives "[^\/]+?". An empty delimiter gives "[^]+?", which in ECMAScript matches
// any character; ecmascript_to_icu rewrites that class for ICU.
std::string generate_segment_wildcard_regexp(const PatternOptions& options) {
  return "[^" + escape_regexp_string(options.delimiter_code_point) + "]+?";
}

namespace {

const char* modifier_string(PartModifier m) {
  switch (m) {
    case PartModifier::zero_or_more:
      return "*";
    case PartModifier::optional:
      return "?";
    case PartModifier::one_or_more:
      return "+";
    case PartModifier::none:
      break;
  }
  return "";
}

// Single use: run() neither rewinds index_ nor clears part_list_. The options are held by
// reference and must outlive the parser.
class PatternParser {
 public:
  PatternParser(const PatternOptions& options, EncodingCallback encoding_callback)
      : options_(options),
        encoding_callback_(encoding_callback),
        segment_wildcard_regexp_(generate_segment_wildcard_regexp(options)) {}

  bool run(std::string_view input, std::string& error);
  std::vector<Part>& parts() { return part_list_; }

 private:
  // Advances only on a match, so callers can probe for several types in turn. The returned pointer
  // points into token_list_ and stays valid because the list is not changed once run() has
  // tokenized.
  const PatternToken* try_to_consume_a_token(TokenType type) {
    if (index_ >= token_list_.size()) return nullptr;
    const PatternToken& next = token_list_[index_];
    if (next.type != type) return nullptr;
    ++index_;
    return &next;
  }
  // An asterisk directly after a name is left unconsumed, so in ":id*" it is picked up as the
  // modifier and not as a wildcard group.
  const PatternToken* try_to_consume_a_regexp_or_wildcard_token(const PatternToken* name_token) {
    const PatternToken* token = try_to_consume_a_token(TokenType::regexp);
    if (name_token == nullptr && token == nullptr) token = try_to_consume_a_token(TokenType::asterisk);
    return token;
  }
  // "*" has its own token type because it can also be a wildcard. Callers try the wildcard reading
  // first, so in "**" the first asterisk is the group and the second its modifier.
  const PatternToken* try_to_consume_a_modifier_token() {
    const PatternToken* token = try_to_consume_a_token(TokenType::other_modifier);
    if (token != nullptr) return token;
    return try_to_consume_a_token(TokenType::asterisk);
  }
  std::string consume_text() {
    std::string result;
    for (;;) {
      const PatternToken* token = try_to_consume_a_token(TokenType::char_);
      if (token == nullptr) token = try_to_consume_a_token(TokenType::escaped_char);
      if (token == nullptr) break;
      result += token->value;
    }
    return result;
  }
  bool consume_a_required_token(TokenType type, std::string& error) {
    if (try_to_consume_a_token(type) != nullptr) return true;
    error = index_ < token_list_.size() ? "unexpected token at position " + std::to_string(token_list_[index_].index)
                                        : "unexpected end of pattern";
    return false;
  }
  bool encode(std::string_view value, std::string& out, std::string& error) {
    std::optional<std::string> encoded = encoding_callback_(value);
    if (!encoded) {
      error = "\"" + std::string(value) + "\" is not valid in this component";
      return false;
    }
    out = std::move(*encoded);
    return true;
  }
  // Adjacent literal text is encoded as one run, so the callback sees the whole of it and not
  // single characters. An empty buffer adds no part.
  bool maybe_add_a_part_from_the_pending_fixed_value(std::string& error) {
    if (pending_fixed_value_.empty()) return true;
    std::string encoded;
    if (!encode(pending_fixed_value_, encoded, error)) return false;
    pending_fixed_value_.clear();
    part_list_.push_back({PartType::fixed_text, std::move(encoded), PartModifier::none, {}, {}, {}});
    return true;
  }
  // Fixed text parts carry an empty name, so they never collide with a numbered group.
  bool is_a_duplicate_name(const std::string& name) const {
    for (const Part& part : part_list_)
      if (part.name == name) return true;
    return false;
  }
  bool add_a_part(const std::string& prefix, const PatternToken* name_token, const PatternToken* regexp_or_wildcard_token,
                  const std::string& suffix, const PatternToken* modifier_token, std::string& error);

  const PatternOptions& options_;
  EncodingCallback encoding_callback_;
  // Kept so that add_a_part can recognize a custom regexp spelled exactly like the default one.
  std::string segment_wildcard_regexp_;
  std::vector<PatternToken> token_list_;
  std::vector<Part> part_list_;
  std::string pending_fixed_value_;
  size_t index_ = 0;
  int next_numeric_name_ = 0;
};

bool PatternParser::add_a_part(const std::string& prefix, const PatternToken* name_token,
                               const PatternToken* regexp_or_wildcard_token, const std::string& suffix,
                               const PatternToken* modifier_token, std::string& error) {
  PartModifier modifier = PartModifier::none;
  if (modifier_token != nullptr) {
    if (modifier_token->value == "?")
      modifier = PartModifier::optional;
    else if (modifier_token->value == "*")
      modifier = PartModifier::zero_or_more;
    else if (modifier_token->value == "+")
      modifier = PartModifier::one_or_more;
  }
  // Braces without a group or modifier have no effect: "a{b}c" gathers into the single fixed text
  // "abc".
  if (name_token == nullptr && regexp_or_wildcard_token == nullptr && modifier == PartModifier::none) {
    pending_fixed_value_ += prefix;
    return true;
  }
  // Literal text read earlier must enter the list before this part, or the order would change. For
  // groups outside braces run() has already flushed, and this does nothing.
  if (!maybe_add_a_part_from_the_pending_fixed_value(error)) return false;
  if (name_token == nullptr && regexp_or_wildcard_token == nullptr) {
    // Empty braces with a modifier, as in "{}?", add no part.
    if (prefix.empty()) return true;
    std::string encoded;
    if (!encode(prefix, encoded, error)) return false;
    part_list_.push_back({PartType::fixed_text, std::move(encoded), modifier, {}, {}, {}});
    return true;
  }
  std::string regexp_value;
  if (regexp_or_wildcard_token == nullptr)
    regexp_value = segment_wildcard_regexp_;
  else if (regexp_or_wildcard_token->type == TokenType::asterisk)
    regexp_value = std::string(full_wildcard_regexp_value);
  else
    regexp_value = regexp_or_wildcard_token->value;
  PartType type = PartType::regexp;
  // Custom regexps equal to a built-in wildcard are folded into that type, so "(.*)" and "*" give
  // the same part. The value is cleared because the generators supply the text again.
  if (regexp_value == segment_wildcard_regexp_) {
    type = PartType::segment_wildcard;
    regexp_value.clear();
  } else if (regexp_value == full_wildcard_regexp_value) {
    type = PartType::full_wildcard;
    regexp_value.clear();
  }
  std::string name;
  if (name_token != nullptr) {
    name = name_token->value;
  } else if (regexp_or_wildcard_token != nullptr) {
    name = std::to_string(next_numeric_name_++);
  }
  if (is_a_duplicate_name(name)) {
    error = "duplicate group name \"" + name + "\"";
    return false;
  }
  Part part{type, std::move(regexp_value), modifier, std::move(name), {}, {}};
  // Prefix and suffix are encoded separately, and the part is added only if both succeed.
  if (!encode(prefix, part.prefix, error) || !encode(suffix, part.suffix, error)) return false;
  part_list_.push_back(std::move(part));
  return true;
}

bool PatternParser::run(std::string_view input, std::string& error) {
  if (!tokenize(decode_utf8(input), TokenizePolicy::strict, token_list_, error)) return false;
  // Each pass consumes at least one token or returns, so the loop ends.
  while (index_ < token_list_.size()) {
    // A plain character is taken before looking for a group because it may be that group's prefix.
    // If no group follows, it is handled as fixed text below.
    const PatternToken* char_token = try_to_consume_a_token(TokenType::char_);
    const PatternToken* name_token = try_to_consume_a_token(TokenType::name);
    const PatternToken* regexp_or_wildcard_token = try_to_consume_a_regexp_or_wildcard_token(name_token);
    if (name_token != nullptr || regexp_or_wildcard_token != nullptr) {
      std::string prefix;
      if (char_token != nullptr) prefix = char_token->value;
      // Only the configured prefix character binds to the group. With "/" as prefix, "/:id" gives
      // prefix "/", while in "/foo:id" the last "o" joins the buffer and "/foo" becomes fixed
      // text. An escaped character is never taken as a prefix here.
      if (!prefix.empty() && prefix != options_.prefix_code_point) {
        pending_fixed_value_ += prefix;
        prefix.clear();
      }
      if (!maybe_add_a_part_from_the_pending_fixed_value(error)) return false;
      const PatternToken* modifier_token = try_to_consume_a_modifier_token();
      if (!add_a_part(prefix, name_token, regexp_or_wildcard_token, "", modifier_token, error)) return false;
      continue;
    }
    const PatternToken* fixed_token = char_token;
    if (fixed_token == nullptr) fixed_token = try_to_consume_a_token(TokenType::escaped_char);
    if (fixed_token != nullptr) {
      pending_fixed_value_ += fixed_token->value;
      continue;
    }
    const PatternToken* open_token = try_to_consume_a_token(TokenType::open);
    if (open_token != nullptr) {
      // Inside braces any text may be the prefix or suffix: "{a-:id.b}?" has prefix "a-" and
      // suffix ".b". Without a group this call takes all the text, so the suffix is empty and
      // add_a_part can ignore it.
      std::string prefix = consume_text();
      name_token = try_to_consume_a_token(TokenType::name);
      regexp_or_wildcard_token = try_to_consume_a_regexp_or_wildcard_token(name_token);
      std::string suffix = consume_text();
      if (!consume_a_required_token(TokenType::close, error)) return false;
      const PatternToken* modifier_token = try_to_consume_a_modifier_token();
      if (!add_a_part(prefix, name_token, regexp_or_wildcard_token, suffix, modifier_token, error)) return false;
      continue;
    }
    // Trailing literal text is flushed before the end token is required. Any other token left
    // here, such as a stray closing brace, is reported with its position.
    if (!maybe_add_a_part_from_the_pending_fixed_value(error)) return false;
    if (!consume_a_required_token(TokenType::end, error)) return false;
  }
  return true;
}

}  // namespace

Result<std::vector<Part>> parse_pattern_string(std::string_view input, const PatternOptions& options,
                                               EncodingCallback encoding_callback) {
  PatternParser parser(options, encoding_callback);
  std::string error;
  if (!parser.run(input, error)) return Result<std::vector<Part>>::failure(error);
  // parts() returns a reference, so the explicit move avoids copying the list out of a parser
  // about to be destroyed.
  return std::move(parser.parts());
}

// Each part other than fixed text must add exactly one unnamed capturing group and one name, in
// the same order; compile_component rejects the result if the counts differ. All other grouping is
// therefore non-capturing.
RegularExpressionAndNames generate_regular_expression_and_name_list(const std::vector<Part>& parts,
                                                                    const PatternOptions& options) {
  RegularExpressionAndNames out;
  std::string& result = out.regular_expression;
  result = "^";
  for (const Part& part : parts) {
    const char* modifier = modifier_string(part.modifier);
    if (part.type == PartType::fixed_text) {
      // With a modifier the text needs a group: "ab" with "+" becomes "(?:ab)+", since "ab+" would
      // repeat only the "b".
      if (part.modifier == PartModifier::none)
        result += escape_regexp_string(part.value);
      else
        result += "(?:" + escape_regexp_string(part.value) + ")" + modifier;
      continue;
    }
    out.names.push_back(part.name);
    std::string regexp_value = part.value;
    if (part.type == PartType::segment_wildcard)
      regexp_value = generate_segment_wildcard_regexp(options);
    else if (part.type == PartType::full_wildcard)
      regexp_value = std::string(full_wildcard_regexp_value);
    if (part.prefix.empty() && part.suffix.empty()) {
      // For "*" and "+" the repetition sits inside the capture, so the group holds the whole run
      // and not just the last iteration.
      if (part.modifier == PartModifier::none || part.modifier == PartModifier::optional)
        result += "(" + regexp_value + ")" + modifier;
      else
        result += "((?:" + regexp_value + ")" + modifier + ")";
      continue;
    }
    if (part.modifier == PartModifier::none || part.modifier == PartModifier::optional) {
      result += "(?:" + escape_regexp_string(part.prefix) + "(" + regexp_value + ")" +
                escape_regexp_string(part.suffix) + ")" + modifier;
      continue;
    }
    // The separator between repetitions is suffix then prefix, and it is captured, while the
    // outermost prefix and suffix are not. With prefix "/" and "+", "/a/b" captures "a/b". For
    // "*", the "?" added below lets the whole construct be absent.
    result += "(?:" + escape_regexp_string(part.prefix) + "((?:" + regexp_value + ")(?:" +
              escape_regexp_string(part.suffix) + escape_regexp_string(part.prefix) + "(?:" + regexp_value +
              "))*)" + escape_regexp_string(part.suffix) + ")";
    if (part.modifier == PartModifier::zero_or_more) result += "?";
  }
  result += "$";
  return out;
}

namespace {

bool first_is_valid_name_code_point(std::string_view s) {
  if (s.empty()) return false;
  std::u32string cps = decode_utf8(s);
  return is_valid_name_code_point(cps.front(), false);
}

bool starts_with_ascii_digit(std::string_view s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }

}  // namespace

// The output must parse back to equivalent parts, so braces and escapes are added where plain
// concatenation would read differently.
std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options) {
  std::string result;
  for (size_t index = 0; index < parts.size(); ++index) {
    const Part& part = parts[index];
    const Part* previous = index > 0 ? &parts[index - 1] : nullptr;
    const Part* next = index + 1 < parts.size() ? &parts[index + 1] : nullptr;
    if (part.type == PartType::fixed_text) {
      if (part.modifier == PartModifier::none) {
        result += escape_pattern_string(part.value);
        continue;
      }
      result += "{" + escape_pattern_string(part.value) + "}" + modifier_string(part.modifier);
      continue;
    }
    const bool custom_name = !starts_with_ascii_digit(part.name);
    bool needs_grouping =
        !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix_code_point);
    // What follows a bare name could be absorbed into it. ":id" before the text "x" would read as
    // ":idx", and before an unnamed "(y)" as a custom regexp for id, so these become "{:id}x" and
    // "{:id}(y)".
    if (!needs_grouping && custom_name && part.type == PartType::segment_wildcard &&
        part.modifier == PartModifier::none && next != nullptr && next->prefix.empty() && next->suffix.empty()) {
      if (next->type == PartType::fixed_text)
        needs_grouping = first_is_valid_name_code_point(next->value);
      else
        needs_grouping = starts_with_ascii_digit(next->name);
    }
    // Fixed text ending in the prefix character would lend it to this group on reparsing. "/{:id}"
    // keeps its braces, because "/:id" would make "/" the group's prefix.
    if (!needs_grouping && part.prefix.empty() && previous != nullptr && previous->type == PartType::fixed_text &&
        !previous->value.empty() && !options.prefix_code_point.empty() &&
        previous->value.back() == options.prefix_code_point[0])
      needs_grouping = true;
    if (needs_grouping) result += "{";
    result += escape_pattern_string(part.prefix);
    if (custom_name) result += ":" + part.name;
    if (part.type == PartType::regexp) {
      result += "(" + part.value + ")";
    } else if (part.type == PartType::segment_wildcard && !custom_name) {
      result += "(" + generate_segment_wildcard_regexp(options) + ")";
    } else if (part.type == PartType::full_wildcard) {
      // "*" is used only where it cannot be taken for the modifier of a preceding group. After an
      // unmodified group such as "(x)" the long form is written, giving "(x)(.*)".
      if (!custom_name && (previous == nullptr || previous->type == PartType::fixed_text ||
                           previous->modifier != PartModifier::none || needs_grouping || !part.prefix.empty()))
        result += "*";
      else
        result += "(" + std::string(full_wildcard_regexp_value) + ")";
    }
    // The backslash ends the name: name "id" with suffix "x" is written "{:id\x}", not "{:idx}".
    if (part.type == PartType::segment_wildcard && custom_name && !part.suffix.empty() &&
        first_is_valid_name_code_point(part.suffix))
      result += "\\";
    result += escape_pattern_string(part.suffix);
    if (needs_grouping) result += "}";
    // Written after the closing brace so that it covers the prefix and suffix too, as in
    // "{a-:id}?".
    result += modifier_string(part.modifier);
  }
  return result;
}

}  // namespace url::detail
