// The framework's page-global API script, for AppContext::global_api_scripts.
#pragma once

#include <string_view>

namespace app {

std::string_view global_api_bundle();

}  // namespace app
