// Shell-style patterns for window and web-view labels: '*' any run, '?' one character,
// '[...]' one character of a class ('[!...]' negated, 'a-z' ranges). Case-sensitive, by
// code point; no character is special in a label, '/' and a leading '.' included.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <url/result.h>

namespace url {

class LabelGlob {
 public:
  // Compiled once; the error names what is wrong with the pattern.
  static Result<LabelGlob> compile(std::string_view pattern);

  bool matches(std::string_view label) const;
  std::string_view source() const { return source_; }

 private:
  struct Range {
    char32_t first, last;
  };
  struct Token {
    enum Kind : uint8_t { literal, any_char, any_run, char_class } kind;
    bool negated = false;
    char32_t code_point = 0;
    uint32_t ranges_begin = 0, ranges_end = 0;  // into ranges_
  };
  // How matches() runs: most labels patterns are a literal or a literal prefix and one '*'.
  enum class Shape : uint8_t { exact, prefix, general };

  bool token_matches(const Token& t, char32_t c) const;
  bool match_general(std::string_view label) const;

  std::string source_;
  std::string literal_;  // the whole pattern (exact) or the part before the '*' (prefix)
  Shape shape_ = Shape::general;
  std::vector<Token> tokens_;
  std::vector<Range> ranges_;
};

}  // namespace url
