// UTF-8 well-formedness, so no later step reads a truncated sequence.
#pragma once

#include <string_view>

namespace url::detail {

// True when input is well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view input);

// Number of bytes of the code point starting at lead byte c (1 for ASCII and for stray bytes).
inline int utf8_length(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace url::detail
