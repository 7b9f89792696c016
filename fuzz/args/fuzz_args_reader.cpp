// The argument readers on any arguments text a web process can send. The bridge parses the text as
// JSON; each reader then answers exactly as its rule says for every key (the command's own keys and
// every key the page sent): a value of the right kind, absent, or the invalid-arguments text naming
// the key and the command, which must serialise as the bridge answers it. What the window commands
// make of the values stays within their limits, and a resolver answers once whatever fires it. The
// raw bytes also go through the script literal that carries outside text into the page.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <unicode/utf8.h>

#include "app/command.h"
#include "shell/init_script.h"
#include "shell/update_args.h"
#include "shell/window_ops.h"

namespace {

using json = nlohmann::json;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// An error names the key and the command and goes back to the page as a JSON string.
void check_error(const std::string& message, const std::string& command, const std::string& key) {
  check(contains(message, "`" + key + "`") && contains(message, command));
  const std::string answered = json(message).dump();
  check(json::parse(answered).get<std::string>() == message);
}

void check_size(std::optional<double> v, int fallback, int low, int high, int got) {
  check(got >= low && got <= high);
  if (!v) check(got == fallback);
  else if (*v <= low) check(got == low);
  else if (*v >= high) check(got == high);
  else check(std::abs(got - *v) <= 0.5);
}

bool label_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

void check_label(const std::optional<std::string>& given) {
  const std::string label = shell::clean_window_label(given);
  check(!label.empty() && label.size() <= shell::kMaxLabelLength);
  for (char c : label) check(label_char(c));
  check(shell::clean_window_label(label) == label);
}

void check_key(const app::CommandCall& call, const std::string& key) {
  const json* v = nullptr;
  if (call.args.is_object()) {
    auto it = call.args.find(key);
    if (it != call.args.end()) v = &*it;
  }
  const bool absent = v == nullptr || v->is_null();

  auto text = app::read_string_arg(call, key);
  check(text.ok() == (v != nullptr && v->is_string()));
  if (text) check(text.value() == v->get<std::string>());
  else check_error(text.error(), call.name, key);

  auto optional_text = app::read_optional_string_arg(call, key);
  check(optional_text.ok() == (absent || v->is_string()));
  if (optional_text) {
    check(optional_text.value().has_value() == !absent);
    if (!absent) check(*optional_text.value() == v->get<std::string>());
    check_label(optional_text.value());
    if (optional_text.value()) {
      auto op = shell::parse_window_op(*optional_text.value());
      static const std::set<std::string> kOps{"size", "close", "front", "framed", "frameless", "maximize", "fullscreen"};
      check(op.has_value() == (kOps.count(*optional_text.value()) == 1));
    }
  } else {
    check_error(optional_text.error(), call.name, key);
  }

  auto number = app::read_optional_number_arg(call, key);
  check(number.ok() == (absent || v->is_number()));
  if (number) {
    check(number.value().has_value() == !absent);
    if (!absent) check(*number.value() == v->get<double>() && std::isfinite(*number.value()));
    for (const auto& limits : {shell::kResizeLimits, shell::kNewWindowLimits}) {
      auto [w, h] = shell::clamp_window_size(number.value(), number.value(), limits);
      check_size(number.value(), limits.default_width, limits.min_width, limits.max_width, w);
      check_size(number.value(), limits.default_height, limits.min_height, limits.max_height, h);
    }
  } else {
    check_error(number.error(), call.name, key);
  }

  auto count = shell::read_optional_count_arg(call, key);
  const bool whole = !absent && (v->is_number_unsigned() || (v->is_number_integer() && v->get<std::int64_t>() >= 0));
  check(count.ok() == (absent || whole));
  if (count) {
    check(count.value().has_value() == whole);
    if (whole) check(*count.value() == v->get<std::uint64_t>());
  } else {
    check_error(count.error(), call.name, key);
  }
}

// The code points the shell means by outside bytes: UTF-8 as it is, each stray byte as U+FFFD.
std::u32string meant(std::string_view text) {
  std::u32string out;
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t n = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < n;) {
    int32_t at = i;
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (c < 0) {
      c = 0xFFFD;
      i = at + 1;
    }
    out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The start address and the boot language reach the page as script string literals: one literal,
// no raw control character or line terminator inside, reading back as the text it was made from.
void check_literal(std::string_view text) {
  const std::string lit = shell::quoted_literal(text);
  check(lit.size() >= 2 && lit.front() == '"' && lit.back() == '"');
  const std::string_view body(lit.data() + 1, lit.size() - 2);
  std::u32string read;
  const auto* p = reinterpret_cast<const uint8_t*>(body.data());
  const int32_t n = static_cast<int32_t>(body.size());
  for (int32_t i = 0; i < n;) {
    const char c = body[i];
    check(c != '"' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    if (c != '\\') {
      UChar32 cp;
      U8_NEXT(p, i, n, cp);
      check(cp >= 0 && cp != 0x2028 && cp != 0x2029);
      read.push_back(static_cast<char32_t>(cp));
      continue;
    }
    check(i + 1 < n);
    const char e = body[i + 1];
    i += 2;
    switch (e) {
      case '"': read.push_back(U'"'); break;
      case '\\': read.push_back(U'\\'); break;
      case 'n': read.push_back(U'\n'); break;
      case 'r': read.push_back(U'\r'); break;
      case 't': read.push_back(U'\t'); break;
      case '0':
        check(i >= n || body[i] < '0' || body[i] > '9');  // never an octal escape
        read.push_back(0);
        break;
      case 'u': {
        check(i < n && body[i] == '{');
        ++i;
        char32_t cp = 0;
        int digits = 0;
        for (; i < n && body[i] != '}'; ++i, ++digits) {
          const int d = hex_digit(body[i]);
          check(d >= 0 && digits < 6);
          cp = cp * 16 + static_cast<char32_t>(d);
        }
        check(i < n && digits > 0 && cp <= 0x10FFFF);
        ++i;
        read.push_back(cp);
        break;
      }
      default: check(false);
    }
  }
  check(read == meant(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_literal(input);
  // As the bridge reads the arguments text: no exceptions, a text that is not JSON is refused there.
  json args = json::parse(input.begin(), input.end(), nullptr, false);
  if (args.is_discarded()) return 0;

  static const char* const kCommands[] = {"ravlo_window_ctl", "ravlo_open_window", "tts_speak",
                                          "ravlo_update_begin", "ravlo_signin_mint"};
  int answers = 0;
  json first;
  app::Resolver resolver([&](bool ok, json value) {
    ++answers;
    check(ok);
    first = std::move(value);
  });
  app::CommandCall call{kCommands[size % 5], std::move(args), app::Window(nullptr), app::App(nullptr), resolver};

  static const char* const kKeys[] = {"op", "width", "height", "url", "label", "title", "text", "lang",
                                      "rate", "filename", "total", "data", "access", "ticket", ""};
  for (const char* key : kKeys) check_key(call, key);
  if (call.args.is_object()) {
    int n = 0;
    for (const auto& [key, value] : call.args.items()) {
      if (++n > 64) break;
      check_key(call, key);
    }
  }

  resolver.resolve(call.args);
  resolver.reject("late");
  call.resolver.resolve(nullptr);
  check(answers == 1 && first == call.args);
  return 0;
}
