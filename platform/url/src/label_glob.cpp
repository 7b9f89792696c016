/*
 * Compiles a glob pattern into a list of tokens and matches labels against it one code point at a
 * time. Compilation also sorts the pattern into a shape, so that a pure literal, or a literal
 * followed by one final '*', is matched by comparing bytes and the token walk is kept for the
 * rest. Bracket expressions keep their ranges in one shared list, and each class token refers to
 * its slice by index. Patterns must be valid UTF-8, while labels may hold malformed bytes.
 * Matching is case-sensitive and changes no state.
 */
#include <url/label_glob.h>

#include "utf8.h"

namespace url {
namespace {

// Decodes one code point of well-formed UTF-8; a malformed byte stands for itself
// above the code point range, so it matches only '?' '*' and negated classes.
char32_t next_code_point(std::string_view s, size_t& i) {
  // The caller must ensure i is inside s. Each call advances i by at least one byte, which is what
  // lets the loops built on it end.
  const auto b0 = static_cast<unsigned char>(s[i]);
  const int n = detail::utf8_length(b0);
  if (n == 1 || i + static_cast<size_t>(n) > s.size() ||
      !detail::is_valid_utf8(s.substr(i, static_cast<size_t>(n)))) {
    ++i;
    return b0 < 0x80 ? b0 : 0x110000u + b0;
  }
  // The mask keeps the payload bits of the lead byte: for n = 2 it is 0xFF >> 3 = 0x1F.
  char32_t cp = b0 & (0xFF >> (n + 1));
  for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
  i += static_cast<size_t>(n);
  return cp;
}

}  // namespace

Result<LabelGlob> LabelGlob::compile(std::string_view pattern) {
  if (!detail::is_valid_utf8(pattern)) return Result<LabelGlob>::failure("pattern is not valid UTF-8");
  LabelGlob g;
  g.source_ = std::string(pattern);
  size_t i = 0;
  while (i < pattern.size()) {
    const size_t at = i;
    const char32_t c = next_code_point(pattern, i);
    Token t{};
    if (c == '*') {
      if (!g.tokens_.empty() && g.tokens_.back().kind == Token::any_run) continue;  // "**" is "*"
      t.kind = Token::any_run;
    } else if (c == '?') {
      t.kind = Token::any_char;
    } else if (c == '[') {
      t.kind = Token::char_class;
      if (i < pattern.size() && pattern[i] == '!') {
        t.negated = true;
        ++i;
      }
      // The class owns the half-open slice from ranges_begin to ranges_end. Indexes stay valid
      // while ranges_ grows, where pointers would not.
      t.ranges_begin = static_cast<uint32_t>(g.ranges_.size());
      bool closed = false;
      bool first = true;
      while (i < pattern.size()) {
        // A ']' first in the class is a member, not the end.
        if (pattern[i] == ']' && !first) {
          ++i;
          closed = true;
          break;
        }
        first = false;
        char32_t lo = next_code_point(pattern, i);
        char32_t hi = lo;
        // A '-' just before ']' is an ordinary member, so "[a-]" holds 'a' and '-', while "[a-c]"
        // is one range.
        if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
          ++i;
          hi = next_code_point(pattern, i);
          if (hi < lo)
            return Result<LabelGlob>::failure("reversed range in the bracket expression at offset " +
                                              std::to_string(at));
        }
        g.ranges_.push_back({lo, hi});
      }
      if (!closed)
        return Result<LabelGlob>::failure("unterminated bracket expression at offset " + std::to_string(at));
      t.ranges_end = static_cast<uint32_t>(g.ranges_.size());
    } else {
      t.kind = Token::literal;
      t.code_point = c;
    }
    g.tokens_.push_back(t);
  }

  size_t literals = 0;
  while (literals < g.tokens_.size() && g.tokens_[literals].kind == Token::literal) ++literals;
  // An empty pattern has no tokens and lands here too, so it matches only the empty label.
  if (literals == g.tokens_.size()) {
    g.shape_ = Shape::exact;
    g.literal_ = g.source_;
  } else if (literals + 1 == g.tokens_.size() && g.tokens_.back().kind == Token::any_run) {
    g.shape_ = Shape::prefix;
    // Only literals precede the final run, so the first '*' in the source marks the end of the
    // prefix, even when the pattern ends in "**".
    g.literal_ = g.source_.substr(0, g.source_.find('*'));
  }
  return g;
}

bool LabelGlob::token_matches(const Token& t, char32_t c) const {
  switch (t.kind) {
    case Token::literal:
      return t.code_point == c;
    case Token::any_char:
      return true;
    case Token::char_class: {
      bool in = false;
      for (uint32_t r = t.ranges_begin; r < t.ranges_end && !in; ++r)
        in = ranges_[r].first <= c && c <= ranges_[r].last;
      // Ranges are inclusive at both ends, and a negated class flips the result.
      return in != t.negated;
    }
    case Token::any_run:
      break;
  }
  return false;
}

bool LabelGlob::matches(std::string_view label) const {
  switch (shape_) {
    case Shape::exact:
      return label == literal_;
    case Shape::prefix:
      return label.substr(0, literal_.size()) == literal_;
    case Shape::general:
      break;
  }
  return match_general(label);
}

// The usual single-backtrack glob walk: on a mismatch, let the latest '*' take one
// more character. Linear in practice, quadratic at worst, never exponential.
bool LabelGlob::match_general(std::string_view label) const {
  size_t t = 0, i = 0;
  size_t star_token = SIZE_MAX, star_label = 0;
  while (i < label.size() || t < tokens_.size()) {
    if (t < tokens_.size()) {
      const Token& tok = tokens_[t];
      if (tok.kind == Token::any_run) {
        // Let the run match nothing at first, and remember where to come back to if the rest
        // fails.
        star_token = t++;
        star_label = i;
        continue;
      }
      if (i < label.size()) {
        size_t next = i;
        const char32_t c = next_code_point(label, next);
        if (token_matches(tok, c)) {
          ++t;
          i = next;
          continue;
        }
      }
    }
    // Reached on a mismatch, or when only one side is used up. Without a '*', or with no label
    // left for it to take, there is no other way to match.
    if (star_token == SIZE_MAX || star_label >= label.size()) return false;
    next_code_point(label, star_label);
    t = star_token + 1;
    i = star_label;
  }
  return true;
}

}  // namespace url
