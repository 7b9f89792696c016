// The pieces of an update arrive as Base64 text from the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace shell {

// Room that decoding `text_size` bytes of text can need: three quarters of it plus 3.
constexpr std::size_t update_base64_capacity(std::size_t text_size) { return text_size / 4 * 3 + text_size % 4 + 3; }

// Standard alphabet; tab, line feed, carriage return and blank are skipped wherever they stand; the first "=" ends
// the input; bits left over at the end are dropped, so unpadded text is accepted. Writes into `out` (at least
// update_base64_capacity(text.size()) bytes, else nothing is decoded) and gives the number of bytes decoded, or
// nothing when a byte before the first "=" is outside the alphabet.
std::optional<std::size_t> decode_update_base64(std::string_view text, std::span<std::uint8_t> out);

std::optional<std::vector<std::uint8_t>> decode_update_base64(std::string_view text);

}  // namespace shell
