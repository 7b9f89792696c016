// The URL Pattern tokenizer, over code points.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace url::detail {

enum class TokenType { open, close, regexp, name, char_, escaped_char, other_modifier, asterisk, end, invalid_char };
enum class TokenizePolicy { strict, lenient };

struct PatternToken {
  TokenType type;
  size_t index;       // code point index into the input
  std::string value;  // UTF-8
};

// Code points of well-formed UTF-8 (the caller checks), and back.
std::u32string decode_utf8(std::string_view s);
void append_utf8(std::string& out, char32_t c);
std::string encode_utf8(std::u32string_view s);

bool is_valid_name_code_point(char32_t c, bool first);

// The tokenize algorithm; false with error set when the strict policy meets an error.
bool tokenize(const std::u32string& input, TokenizePolicy policy, std::vector<PatternToken>& tokens,
              std::string& error);

}  // namespace url::detail
