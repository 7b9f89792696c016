/*
 * Wraps a compiled label glob as a LabelPattern; text that does not compile gives nothing.
 */
#include "access/label_pattern.h"

namespace acl {

std::optional<LabelPattern> compile_glob_pattern(std::string_view text) {
  std::optional<url::LabelGlob> glob = url::LabelGlob::compile(text);
  if (!glob) return std::nullopt;
  return LabelPattern(std::move(*glob));
}

}  // namespace acl
