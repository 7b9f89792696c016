// The sign-in log: one line "[ravlo-signin] " + message on standard error, written at once.
#pragma once

#include <string_view>

namespace shared_signin {

void signin_log(std::string_view message);

}  // namespace shared_signin
