// Loads web-platform-tests data files from the shared checkout beside the repository.
#pragma once

#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace wpt {

inline std::string path(const std::string& file) { return std::string(RAVLO_WPT_DIR) + "/" + file; }

namespace internal {

constexpr std::string_view lone_marker = "\x01lone-surrogate:";

bool is_surrogate_escape(const std::string& s, size_t i, char lo, char hi) {
  if (i + 6 > s.size() || s[i] != '\\' || s[i + 1] != 'u' || (s[i + 2] != 'd' && s[i + 2] != 'D')) return false;
  char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i + 3])));
  return c >= lo && c <= hi;
}

// JSON may escape a lone surrogate, which UTF-8 cannot hold and the JSON reader refuses.
// Such an escape is kept as a marker and later turned into its three-byte (ill-formed) form,
// so the case still checks that malformed input is refused.
std::string mark_lone_surrogates(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\') {
      out += "\\\\";
      ++i;
      continue;
    }
    if (is_surrogate_escape(s, i, '8', 'b') && is_surrogate_escape(s, i + 6, 'c', 'f')) {
      out.append(s, i, 12);
      i += 11;
      continue;
    }
    if (is_surrogate_escape(s, i, '8', 'f')) {
      out += "\\u0001lone-surrogate:";
      out.append(s, i + 2, 4);
      i += 5;
      continue;
    }
    out += s[i];
  }
  return out;
}

void unmark(nlohmann::json& j) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    size_t at;
    bool changed = false;
    while ((at = s.find(lone_marker)) != std::string::npos) {
      unsigned cp = static_cast<unsigned>(std::stoul(s.substr(at + lone_marker.size(), 4), nullptr, 16));
      std::string bytes{static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                        static_cast<char>(0x80 | (cp & 0x3F))};
      s.replace(at, lone_marker.size() + 4, bytes);
      changed = true;
    }
    if (changed) j = s;
  } else if (j.is_structured()) {
    for (auto& child : j) unmark(child);
  }
}

}  // namespace internal

// nullopt when the file is absent or not JSON; the caller skips with a message.
inline std::optional<nlohmann::json> load(const std::string& file) {
  std::ifstream in(path(file), std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json data = nlohmann::json::parse(internal::mark_lone_surrogates(text.str()), nullptr, false);
  if (data.is_discarded()) return std::nullopt;
  internal::unmark(data);
  return data;
}

// Per-file tally printed at the end of each conformance test.
struct Tally {
  int passed = 0, failed = 0, skipped = 0;
  std::ostringstream skip_reasons;
  void skip(const std::string& what, const std::string& why) {
    ++skipped;
    skip_reasons << "  skipped " << what << ": " << why << "\n";
  }
  std::string summary(const std::string& file) const {
    std::ostringstream s;
    s << file << ": " << passed << " passed, " << failed << " failed, " << skipped << " skipped\n"
      << skip_reasons.str();
    return s.str();
  }
};

}  // namespace wpt

#define WPT_LOAD_OR_SKIP(var, file)                                                              \
  std::optional<nlohmann::json> var = wpt::load(file);                                          \
  if (!var) GTEST_SKIP() << "web-platform-tests data not found or unreadable at " << wpt::path(file)          \
                         << " (the shared wpt checkout lives beside the repository)"
