// The switch RAVLO_SHARED_SIGNIN: off only when its trimmed value is exactly "0".
#pragma once

namespace shared_signin {

// Reads the environment at every call.
bool shared_signin_enabled();

}  // namespace shared_signin
