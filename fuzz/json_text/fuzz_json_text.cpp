// Any text a web process can send as a call's arguments reads back exactly as nlohmann's parser reads it:
// refused alike, or the same value with the same kind at every level.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/json_text.h"

namespace {

using json = nlohmann::json;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void same(const json& a, const json& b) {
  check(a.type() == b.type());
  if (b.is_object()) {
    check(a.size() == b.size());
    for (auto it = b.begin(); it != b.end(); ++it) {
      auto found = a.find(it.key());
      check(found != a.end());
      same(*found, it.value());
    }
  } else if (b.is_array()) {
    check(a.size() == b.size());
    for (std::size_t i = 0; i < b.size(); ++i) same(a[i], b[i]);
  } else if (b.is_number_float()) {
    check(a.dump() == b.dump());
  } else {
    check(a == b);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The text arrives as a C string: it ends at the first NUL.
  std::string_view text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  auto want = json::parse(text.begin(), text.end(), nullptr, false);
  auto got = app::parse_json_text(text);
  check(got.has_value() == !want.is_discarded());
  if (got) same(*got, want);
  return 0;
}
