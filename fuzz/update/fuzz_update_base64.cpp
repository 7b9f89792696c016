// The pieces' Base64 decoder against a plain bit-by-bit reading of the same grammar, and against GLib's encoder
// on valid input (a round trip).
#include <glib.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "shell/update_base64.h"

namespace {

// The grammar read one byte at a time, as plainly as it is stated.
std::optional<std::vector<std::uint8_t>> reference(std::string_view text) {
  std::vector<std::uint8_t> out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else if (c == '\t' || c == '\n' || c == '\r' || c == ' ') continue;
    else if (c == '=') break;
    else return std::nullopt;
    acc = (acc << 6 | std::uint32_t(v)) & 0xFFFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(std::uint8_t(acc >> bits));
    }
  }
  return out;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // Exactly the room the decoder asks for, so that writing past it is caught.
  std::vector<std::uint8_t> out(shell::update_base64_capacity(size));
  auto n = shell::decode_update_base64(text, out);
  auto expected = reference(text);
  check(n.has_value() == expected.has_value());
  if (n) check(std::vector<std::uint8_t>(out.begin(), out.begin() + std::ptrdiff_t(*n)) == *expected);

  // The input's bytes, encoded by GLib, decode back to themselves.
  gchar* encoded = g_base64_encode(data, size);
  auto back = shell::decode_update_base64(std::string_view(encoded));
  g_free(encoded);
  check(back && *back == std::vector<std::uint8_t>(data, data + size));
  return 0;
}
