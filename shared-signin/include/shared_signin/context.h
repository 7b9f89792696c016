// What the record reader and the sign-out need: keyring entry, directory, lock wait, HTTPS client.
#pragma once

#include <chrono>
#include <filesystem>

#include "shared_signin/credential_store.h"
#include "shared_signin/net.h"

namespace shared_signin {

struct SigninContext {
  VaultTarget vault;
  std::filesystem::path dir;
  std::chrono::milliseconds lock_wait;
  SigninHttpClient http;
};

// vault_target(), signin_dir(), LOCK_WAIT and a new signin_http_client().
SigninContext signin_context();

// Reads with the context's keyring entry only.
LoadOutcome load_shared_record(const SigninContext& context);

}  // namespace shared_signin
