/*
 * Builds the shared sign-in record, checks its parts and writes it as JSON. new_shared_record lets
 * a record come into being only if the user id and refresh token pass their checks, and stamps it
 * with the current time. shared_record_to_json does no checking of its own and relies on escaping
 * instead. The same two checks are applied again when a stored record is decoded.
 */
#include "shared_signin/record.h"

#include <cstdio>

namespace shared_signin {
namespace {

bool is_ascii_alnum(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void append_json_string(std::string& out, std::string_view s) {
  out.push_back('"');
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

}  // namespace

std::int64_t unix_ms(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  auto since = t.time_since_epoch();
  // Times before 1970 are clamped to 0.
  if (since < decltype(since)::zero()) return 0;
  // Splits off whole seconds first, then cuts the rest down to milliseconds: 1.2345 seconds gives
  // 1 * 1000 + 234 = 1234.
  auto secs = duration_cast<seconds>(since);
  auto nanos = duration_cast<nanoseconds>(since - secs);
  return static_cast<std::int64_t>(secs.count()) * 1000 + static_cast<std::int64_t>(nanos.count() / 1'000'000);
}

std::int64_t now_ms() { return unix_ms(std::chrono::system_clock::now()); }

// Empty text passes; is_refresh_token adds the length limits.
bool is_token_text(std::string_view text) {
  for (unsigned char c : text) {
    if (!is_ascii_alnum(c) && c != '+' && c != '-' && c != '.' && c != '/' && c != '=' && c != '_' && c != '~') {
      return false;
    }
  }
  return true;
}

bool is_user_id(std::string_view text) {
  if (text.empty() || text.size() > 64) return false;
  for (unsigned char c : text) {
    if (!is_ascii_alnum(c) && c != '_' && c != '-') return false;
  }
  return true;
}

bool is_refresh_token(std::string_view text) {
  return text.size() >= 16 && text.size() <= 4096 && is_token_text(text);
}

std::optional<SharedRecord> new_shared_record(std::string_view user_id, std::string_view refresh_token) {
  if (!is_user_id(user_id) || !is_refresh_token(refresh_token)) return std::nullopt;
  return SharedRecord{1, std::string(user_id), std::string(refresh_token), now_ms()};
}

std::string shared_record_to_json(const SharedRecord& record) {
  std::string out;
  out.reserve(128);
  out += "{\"v\":";
  out += std::to_string(record.v);
  out += ",\"user_id\":";
  append_json_string(out, record.user_id);
  out += ",\"refresh_token\":";
  append_json_string(out, record.refresh_token);
  out += ",\"updated_at\":";
  out += std::to_string(record.updated_at);
  out += '}';
  return out;
}

}  // namespace shared_signin
