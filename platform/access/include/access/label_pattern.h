// A compiled shell-style pattern matched against window and web-view labels.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <url/label_glob.h>

namespace acl {

class LabelPattern {
 public:
  explicit LabelPattern(url::LabelGlob glob) : glob_(std::move(glob)) {}

  bool matches(std::string_view label) const { return glob_.matches(label); }
  std::string_view source() const { return glob_.source(); }

 private:
  url::LabelGlob glob_;
};

// None when the text is not a valid pattern.
std::optional<LabelPattern> compile_glob_pattern(std::string_view text);

}  // namespace acl
