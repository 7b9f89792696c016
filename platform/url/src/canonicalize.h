// The URL Pattern Standard's component canonicalization: each runs the matching
// part of the basic URL parser as if on a dummy URL with a state override.
// nullopt is a failure (the pattern standard's TypeError).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace url::detail {

std::optional<std::string> canonicalize_protocol(std::string_view value);
std::optional<std::string> canonicalize_username(std::string_view value);
std::optional<std::string> canonicalize_password(std::string_view value);
std::optional<std::string> canonicalize_hostname(std::string_view value);
std::optional<std::string> canonicalize_ipv6_hostname(std::string_view value);
std::optional<std::string> canonicalize_port(std::string_view value, std::optional<std::string_view> protocol);
std::optional<std::string> canonicalize_pathname(std::string_view value);
std::optional<std::string> canonicalize_opaque_pathname(std::string_view value);
std::optional<std::string> canonicalize_search(std::string_view value);
std::optional<std::string> canonicalize_hash(std::string_view value);

}  // namespace url::detail
