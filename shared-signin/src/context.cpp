/*
 * Gathers what the sign-in calls need into one value and forwards record loading to the overload
 * taking a VaultTarget.
 */
#include "shared_signin/context.h"

#include "shared_signin/device_lock.h"
#include "shared_signin/signin_dir.h"

namespace shared_signin {

SigninContext signin_context() {
  return SigninContext{vault_target(), signin_dir(), LOCK_WAIT, signin_http_client()};
}

LoadOutcome load_shared_record(const SigninContext& context) { return load_shared_record(context.vault); }

}  // namespace shared_signin
