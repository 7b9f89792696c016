// The sign-in record that the platform's desktop shells of one user share.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shared_signin {

struct SharedRecord {
  std::uint8_t v = 1;
  std::string user_id;
  std::string refresh_token;
  std::int64_t updated_at = 0;

  bool operator==(const SharedRecord&) const = default;
};

// Unix milliseconds of the real-time clock; 0 before 1970.
std::int64_t now_ms();
// The same reduction for a given instant.
std::int64_t unix_ms(std::chrono::system_clock::time_point t);

// Every byte is an ASCII letter, a digit or one of + - . / = _ ~ (true for empty text).
bool is_token_text(std::string_view text);
// 1 to 64 bytes of ASCII letters, digits, "_" and "-".
bool is_user_id(std::string_view text);
// 16 to 4096 bytes of token text.
bool is_refresh_token(std::string_view text);

// Nothing when the user id or the token breaks its rule; otherwise v 1, stamped with now_ms().
std::optional<SharedRecord> new_shared_record(std::string_view user_id, std::string_view refresh_token);

// Compact one-line JSON: {"v":1,"user_id":"...","refresh_token":"...","updated_at":N}.
std::string shared_record_to_json(const SharedRecord& record);

// Strict reading of a stored text: nothing for any text that does not decode to a valid record
// (bad JSON, wrong shape or types, duplicate or missing keys, trailing characters, broken rules).
std::optional<SharedRecord> decode_shared_record(std::string_view text);

}  // namespace shared_signin
