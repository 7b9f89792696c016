/*
 * Compiles a grant's URL pattern after widening the parts its text leaves open.
 */
#include "access/remote_origin_pattern.h"

namespace acl {
namespace {

bool empty_or_absent(const std::optional<std::string>& component) { return !component || component->empty(); }

}  // namespace

std::optional<RemoteOriginPattern> parse_remote_origin_pattern(std::string_view text) {
  std::optional<url::UrlPatternInit> init = url::parse_constructor_string(text);
  if (!init) return std::nullopt;
  // A path of "/" is widened like a missing one, but "/docs" stays as written.
  if (empty_or_absent(init->pathname) || *init->pathname == "/") init->pathname = "*";
  if (empty_or_absent(init->search)) init->search = "*";
  if (empty_or_absent(init->hash)) init->hash = "*";
  // Widening has to come first, because the pattern is compiled from these components.
  std::optional<url::UrlPattern> pattern = url::UrlPattern::create(*init);
  if (!pattern) return std::nullopt;
  // The source kept here is the text as given, without the widening.
  return RemoteOriginPattern(std::make_shared<const url::UrlPattern>(std::move(*pattern)), std::string(text));
}

}  // namespace acl
