// Shared between the URL pattern and its constructor string parser.
#pragma once

#include <url/url_pattern.h>

#include "pattern_component.h"

namespace url::detail {

struct CompiledUrlPattern {
  PatternComponent protocol, username, password, hostname, port, pathname, search, hash;
};

bool protocol_component_matches_a_special_scheme(const PatternComponent& protocol);

}  // namespace url::detail
