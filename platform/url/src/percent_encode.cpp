/*
 * Decodes percent escapes in one pass, copying the bytes between them in whole runs.
 */
#include "percent_encode.h"

namespace url::detail {

void append_percent_decoded(std::string& out, std::string_view input) {
  size_t run = 0;
  for (size_t i = 0; i + 2 < input.size(); ++i) {
    if (input[i] != '%') continue;
    int hi = hex_value(static_cast<unsigned char>(input[i + 1]));
    int lo = hex_value(static_cast<unsigned char>(input[i + 2]));
    // run stays where it is, so a malformed escape is later copied out unchanged.
    if (hi < 0 || lo < 0) continue;
    out.append(input.data() + run, i - run);
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
    run = i + 1;
  }
  out.append(input.data() + run, input.size() - run);
}

}  // namespace url::detail
