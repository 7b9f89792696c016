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

bool is_surrogate_escape(const std::string& s, size_t i, char lo, char hi) {
  if (i + 6 > s.size() || s[i] != '\\' || s[i + 1] != 'u' || (s[i + 2] != 'd' && s[i + 2] != 'D')) return false;
  char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i + 3])));
  return c >= lo && c <= hi;
}

// The data holds JavaScript strings, some with lone surrogates. A browser converts those
// to U+FFFD before any URL algorithm runs (the USVString conversion); so does this loader.
std::string replace_lone_surrogates(const std::string& s) {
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
      out += "\\uFFFD";
      i += 5;
      continue;
    }
    out += s[i];
  }
  return out;
}

}  // namespace internal

// nullopt when the file is absent or not JSON; the caller skips with a message.
inline std::optional<nlohmann::json> load(const std::string& file) {
  std::ifstream in(path(file), std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json data = nlohmann::json::parse(internal::replace_lone_surrogates(text.str()), nullptr, false);
  if (data.is_discarded()) return std::nullopt;
  return data;
}

// JSON text of a value for messages; ill-formed strings are shown with U+FFFD.
inline std::string show(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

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
