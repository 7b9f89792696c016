#include "app/json_text.h"

#include <simdjson.h>

namespace app {
namespace {

using nlohmann::json;
namespace dom = simdjson::dom;

// A parser keeps its buffers between calls; one whose buffers grew for a very large text lets them go.
constexpr std::size_t kKeptCapacity = std::size_t(8) << 20;

// The value as nlohmann's own parser types it: a non-negative integer is unsigned, a negative one
// signed; a number simdjson reads as a double is one there too. simdjson does not keep the sign of an
// integer zero, which nlohmann types by it ("-0" is signed): a zero is noted for the caller to check.
bool convert(dom::element element, json& out, bool& zero) {
  switch (element.type()) {
    case dom::element_type::OBJECT: {
      out = json::object();
      for (dom::key_value_pair field : dom::object(element)) {
        // Later duplicates win, as with operator[] in nlohmann's parser.
        if (!convert(field.value, out[std::string(field.key)], zero)) return false;
      }
      return true;
    }
    case dom::element_type::ARRAY: {
      out = json::array();
      for (dom::element item : dom::array(element)) {
        out.push_back(nullptr);
        if (!convert(item, out.back(), zero)) return false;
      }
      return true;
    }
    case dom::element_type::STRING: {
      std::string_view s;
      if (element.get(s)) return false;
      out = std::string(s);
      return true;
    }
    case dom::element_type::INT64: {
      int64_t v = 0;
      if (element.get(v)) return false;
      if (v == 0) zero = true;
      if (v >= 0)
        out = json::number_unsigned_t(v);
      else
        out = json::number_integer_t(v);
      return true;
    }
    case dom::element_type::UINT64: {
      uint64_t v = 0;
      if (element.get(v)) return false;
      out = json::number_unsigned_t(v);
      return true;
    }
    case dom::element_type::DOUBLE: {
      double v = 0;
      if (element.get(v)) return false;
      out = json::number_float_t(v);
      return true;
    }
    case dom::element_type::BOOL: {
      bool v = false;
      if (element.get(v)) return false;
      out = v;
      return true;
    }
    case dom::element_type::NULL_VALUE:
      out = nullptr;
      return true;
  }
  return false;
}

std::optional<json> fast_parse(std::string_view text) {
  // Bridge calls arrive on the main thread; others get their own parser.
  thread_local dom::parser parser;
  std::optional<json> result;
  dom::element root;
  if (!parser.parse(text.data(), text.size()).get(root)) {
    json value;
    bool zero = false;
    if (convert(root, value, zero) && !(zero && text.find("-0") != std::string_view::npos)) result = std::move(value);
  }
  if (parser.capacity() > kKeptCapacity) parser = dom::parser();
  return result;
}

}  // namespace

std::optional<json> parse_json_text(std::string_view text) {
  // Whatever the fast reader does not take (bad text, or what it reads otherwise: numbers beyond 64 bits,
  // nesting past its depth, a lone surrogate escape) goes to nlohmann's parser, which decides.
  if (auto fast = fast_parse(text)) return fast;
  auto value = json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace app
