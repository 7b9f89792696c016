// Semantic version (semver.org 2.0.0): MAJOR.MINOR.PATCH[-pre][+build].
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;
  std::vector<std::string> build_metadata;

  static std::optional<SemVer> parse(std::string_view text);
  std::string to_string() const;
  // Compares every field, build metadata included: 1.0.0+a and 1.0.0+b are unequal here, although
  // semantic versioning gives them the same precedence.
  bool operator==(const SemVer&) const = default;
};

}  // namespace app
