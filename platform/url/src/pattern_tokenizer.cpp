/*
 * Converts text between UTF-8 and code points, tests identifier characters, and splits a URL
 * pattern string into tokens. The tokenize function empties the caller's vector and runs a
 * Tokenizer that writes straight into it. Each turn of the main loop starts at index_, looks ahead
 * through next_index_, and adds one token, which moves index_ on. Bad syntax either stops the run
 * with an error or becomes an invalid_char token, depending on the policy. A complete run closes
 * with an end token, while a stopped run leaves the tokens gathered so far.
 */
#include "pattern_tokenizer.h"

#include <unicode/uchar.h>

namespace url::detail {

// The lead byte gives the sequence length and the top bits, and each continuation byte adds six
// more. For E2 82 AC, cp goes 0x2, 0x82, 0x20AC.
std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    char32_t cp;
    size_t n;
    if (b < 0x80) {
      cp = b;
      n = 1;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      n = 3;
    } else {
      // Whatever is left is read as a four-byte lead, which is right only for well-formed input.
      cp = b & 0x07;
      n = 4;
    }
    // The bound on i + k keeps the read inside s when the last sequence is cut short.
    for (size_t k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += cp;
    i += n;
  }
  return out;
}

// The ranges mirror decode_utf8: 0xE9 needs two bytes, 0xC0 | 3 and 0x80 | 0x29, giving C3 A9.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string encode_utf8(std::u32string_view s) {
  std::string out;
  // A lower bound, since a code point takes at least one byte.
  out.reserve(s.size());
  for (char32_t c : s) append_utf8(out, c);
  return out;
}

// IdentifierStart and IdentifierPart of ECMAScript.
bool is_valid_name_code_point(char32_t c, bool first) {
  if (c == '$' || c == '_') return true;
  if (first) return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ID_START);
  // The zero-width non-joiner and joiner may continue a name but not start one.
  return c == 0x200C || c == 0x200D || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ID_CONTINUE);
}

namespace {

// Keeps references to the input and the token vector, so both must outlive it.
class Tokenizer {
 public:
  Tokenizer(const std::u32string& input, TokenizePolicy policy, std::vector<PatternToken>& tokens)
      : input_(input), policy_(policy), tokens_(tokens) {}

  bool run(std::string& error);

 private:
  // Has no bounds check: callers make sure next_index_ is below the input size first.
  void get_next_code_point() { code_point_ = input_[next_index_++]; }
  void seek_and_get_next_code_point(size_t index) {
    next_index_ = index;
    get_next_code_point();
  }
  // The token records index_ before it moves, so its index is where the syntax starts, while the
  // value may start later. For ":id" at 0 the index is 0, the value is "id" and index_ becomes 3.
  void add_token(TokenType type, size_t next_position, size_t value_position, size_t value_length) {
    tokens_.push_back({type, index_, encode_utf8(std::u32string_view(input_).substr(value_position, value_length))});
    index_ = next_position;
  }
  void add_token_with_default_length(TokenType type, size_t next_position, size_t value_position) {
    add_token(type, next_position, value_position, next_position - value_position);
  }
  void add_token_with_default_position_and_length(TokenType type) {
    add_token_with_default_length(type, next_index_, index_);
  }
  // False when the policy is strict: the caller stops with the error.
  bool process_tokenizing_error(size_t next_position, size_t value_position, std::string& error,
                                const char* what) {
    if (policy_ == TokenizePolicy::strict) {
      error = std::string(what) + " at position " + std::to_string(value_position);
      return false;
    }
    // The lenient policy keeps going: the token moves index_ to next_position, so the loop still
    // advances.
    add_token_with_default_length(TokenType::invalid_char, next_position, value_position);
    return true;
  }

  const std::u32string& input_;
  TokenizePolicy policy_;
  std::vector<PatternToken>& tokens_;
  size_t index_ = 0;
  // One past the code point held in code_point_.
  size_t next_index_ = 0;
  char32_t code_point_ = 0;
};

bool Tokenizer::run(std::string& error) {
  const size_t length = input_.size();
  while (index_ < length) {
    seek_and_get_next_code_point(index_);
    if (code_point_ == '*') {
      add_token_with_default_position_and_length(TokenType::asterisk);
      continue;
    }
    if (code_point_ == '+' || code_point_ == '?') {
      add_token_with_default_position_and_length(TokenType::other_modifier);
      continue;
    }
    if (code_point_ == '\\') {
      // The loop condition guarantees length is at least 1, so the subtraction cannot wrap.
      if (index_ == length - 1) {
        if (!process_tokenizing_error(next_index_, index_, error, "trailing backslash")) return false;
        continue;
      }
      // The value starts after the backslash, so an escaped asterisk yields just "*".
      const size_t escaped_index = next_index_;
      get_next_code_point();
      add_token_with_default_length(TokenType::escaped_char, next_index_, escaped_index);
      continue;
    }
    if (code_point_ == '{') {
      add_token_with_default_position_and_length(TokenType::open);
      continue;
    }
    if (code_point_ == '}') {
      add_token_with_default_position_and_length(TokenType::close);
      continue;
    }
    if (code_point_ == ':') {
      size_t name_position = next_index_;
      const size_t name_start = name_position;
      while (name_position < length) {
        seek_and_get_next_code_point(name_position);
        // On a break name_position still points at the rejected code point, so that one is left
        // for the next token even though next_index_ has passed it.
        if (!is_valid_name_code_point(code_point_, name_position == name_start)) break;
        name_position = next_index_;
      }
      if (name_position <= name_start) {
        if (!process_tokenizing_error(name_start, index_, error, "missing group name")) return false;
        continue;
      }
      add_token_with_default_length(TokenType::name, name_position, name_start);
      continue;
    }
    if (code_point_ == '(') {
      // Counts the parenthesis that was just read.
      int depth = 1;
      size_t regexp_position = next_index_;
      const size_t regexp_start = regexp_position;
      bool failed = false;
      const char* what = "invalid regular expression group";
      while (regexp_position < length) {
        seek_and_get_next_code_point(regexp_position);
        if (code_point_ >= 0x80) {
          failed = true;
          what = "non-ASCII code point in a regular expression group";
          break;
        }
        if (regexp_position == regexp_start && code_point_ == '?') {
          failed = true;
          what = "regular expression group starting with '?'";
          break;
        }
        if (code_point_ == '\\') {
          if (regexp_position == length - 1) {
            failed = true;
            what = "trailing backslash in a regular expression group";
            break;
          }
          // Takes the escaped character together with its backslash, so an escaped parenthesis
          // does not change depth.
          get_next_code_point();
          if (code_point_ >= 0x80) {
            failed = true;
            what = "non-ASCII code point in a regular expression group";
            break;
          }
          regexp_position = next_index_;
          continue;
        }
        if (code_point_ == ')') {
          --depth;
          if (depth == 0) {
            regexp_position = next_index_;
            break;
          }
        } else if (code_point_ == '(') {
          ++depth;
          if (regexp_position == length - 1) {
            failed = true;
            what = "unterminated regular expression group";
            break;
          }
          const size_t temporary_position = next_index_;
          get_next_code_point();
          if (code_point_ != '?') {
            failed = true;
            what = "capturing group inside a regular expression group";
            break;
          }
          // Steps back so that the loop reads the '?' as an ordinary character of the group.
          next_index_ = temporary_position;
        }
        regexp_position = next_index_;
      }
      if (failed) {
        // When lenient, only the "(" becomes invalid_char, and the group's contents are tokenized
        // again as plain pattern text.
        if (!process_tokenizing_error(regexp_start, index_, error, what)) return false;
        continue;
      }
      if (depth != 0) {
        if (!process_tokenizing_error(regexp_start, index_, error, "unterminated regular expression group"))
          return false;
        continue;
      }
      // regexp_position is past the closing parenthesis, hence the extra 1. For "(ab)" at 0 the
      // start is 1, the position 4 and the length 2.
      const size_t regexp_length = regexp_position - regexp_start - 1;
      if (regexp_length == 0) {
        if (!process_tokenizing_error(regexp_start, index_, error, "empty regular expression group")) return false;
        continue;
      }
      add_token(TokenType::regexp, regexp_position, regexp_start, regexp_length);
      continue;
    }
    add_token_with_default_position_and_length(TokenType::char_);
  }
  // Has an empty value and an index equal to the input length.
  add_token_with_default_length(TokenType::end, index_, index_);
  return true;
}

}  // namespace

bool tokenize(const std::u32string& input, TokenizePolicy policy, std::vector<PatternToken>& tokens,
              std::string& error) {
  tokens.clear();
  Tokenizer tokenizer(input, policy, tokens);
  return tokenizer.run(error);
}

}  // namespace url::detail
