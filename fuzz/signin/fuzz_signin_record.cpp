// The stored record's strict reader on arbitrary text, checked against a second reader built on the
// JSON library's own document parser; every record it gives writes and reads back to itself. The
// input split at its first NUL byte is also a (user id, refresh token) pair for new_shared_record.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shared_signin/record.h"

namespace {

using json = nlohmann::json;
using shared_signin::SharedRecord;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

bool only(std::string_view s, std::string_view extra) {
  for (unsigned char c : s) {
    bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum && extra.find(static_cast<char>(c)) == std::string_view::npos) return false;
  }
  return true;
}

bool user_id_ok(std::string_view s) { return !s.empty() && s.size() <= 64 && only(s, "_-"); }
bool token_ok(std::string_view s) { return s.size() >= 16 && s.size() <= 4096 && only(s, "+-./=_~"); }

bool is_field(const std::string& key) {
  return key == "v" || key == "user_id" || key == "refresh_token" || key == "updated_at";
}

// v, user_id, refresh_token, updated_at of a document value, or nothing when a type is wrong.
std::optional<SharedRecord> fields(const json& v, const json& user, const json& token, const json& at) {
  SharedRecord r;
  if (!v.is_number_integer()) return std::nullopt;
  if (v.is_number_unsigned() ? v.get<std::uint64_t>() > 255 : (v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > 255))
    return std::nullopt;
  r.v = static_cast<std::uint8_t>(v.get<std::int64_t>());
  if (!user.is_string() || !token.is_string()) return std::nullopt;
  r.user_id = user.get<std::string>();
  r.refresh_token = token.get<std::string>();
  if (!at.is_number_integer()) return std::nullopt;
  if (at.is_number_unsigned() &&
      at.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return std::nullopt;
  r.updated_at = at.get<std::int64_t>();
  return r;
}

std::optional<SharedRecord> reference(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
  // A field named twice in the top object makes the text unreadable; the document parser would keep
  // the last one, so the callback watches for it.
  bool duplicate = false;
  std::vector<bool> is_object;
  std::vector<std::string> top_keys;
  auto watch = [&](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start: is_object.push_back(true); break;
      case json::parse_event_t::array_start: is_object.push_back(false); break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end: is_object.pop_back(); break;
      case json::parse_event_t::key:
        if (is_object.size() == 1) {
          std::string k = parsed.get<std::string>();
          if (is_field(k)) {
            for (const auto& seen : top_keys) duplicate = duplicate || seen == k;
            top_keys.push_back(k);
          }
        }
        break;
      default: break;
    }
    return true;
  };
  json doc = json::parse(text.begin(), text.end(), watch, false);
  if (doc.is_discarded() || duplicate) return std::nullopt;
  std::optional<SharedRecord> r;
  if (doc.is_object()) {
    for (const char* k : {"v", "user_id", "refresh_token", "updated_at"})
      if (!doc.contains(k)) return std::nullopt;
    // A known field whose value is an object or array is a wrong type too, which fields() sees.
    r = fields(doc["v"], doc["user_id"], doc["refresh_token"], doc["updated_at"]);
  } else if (doc.is_array() && doc.size() == 4) {
    r = fields(doc[0], doc[1], doc[2], doc[3]);
  }
  if (!r || r->v != 1 || !user_id_ok(r->user_id) || !token_ok(r->refresh_token)) return std::nullopt;
  return r;
}

std::string expected_json(const SharedRecord& r) {
  return "{\"v\":" + std::to_string(r.v) + ",\"user_id\":\"" + r.user_id + "\",\"refresh_token\":\"" +
         r.refresh_token + "\",\"updated_at\":" + std::to_string(r.updated_at) + "}";
}

void round_trip(const SharedRecord& r) {
  std::string text = shared_signin::shared_record_to_json(r);
  check(text == expected_json(r));
  auto again = shared_signin::decode_shared_record(text);
  check(again.has_value() && *again == r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  auto got = shared_signin::decode_shared_record(input);
  auto want = reference(input);
  check(got.has_value() == want.has_value());
  if (got) {
    check(*got == *want);
    round_trip(*got);
  }

  const auto nul = input.find('\0');
  if (nul != std::string_view::npos) {
    const auto user = input.substr(0, nul);
    const auto token = input.substr(nul + 1);
    auto made = shared_signin::new_shared_record(user, token);
    check(made.has_value() == (user_id_ok(user) && token_ok(token)));
    if (made) {
      check(made->v == 1 && made->user_id == user && made->refresh_token == token && made->updated_at >= 0);
      round_trip(*made);
    }
  }
  return 0;
}
