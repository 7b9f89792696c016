// Sign-out everywhere: logout at the platform, record deleted, marker advanced, under the device lock.
#pragma once

#include <filesystem>
#include <string>

#include "shared_signin/context.h"
#include "shared_signin/net.h"
#include "shared_signin/result.h"

namespace shared_signin {

struct SigninError {
  enum class Kind { Busy, Refused, NoVault, Text };
  Kind kind;
  std::string code;  // for Text: "bad-token", "bad-ticket", "unavailable" or "bad-reply"

  static SigninError busy() { return {Kind::Busy, {}}; }
  static SigninError refused() { return {Kind::Refused, {}}; }
  static SigninError no_vault() { return {Kind::NoVault, {}}; }
  static SigninError text(std::string code) { return {Kind::Text, std::move(code)}; }

  // "busy", "refused", "no-vault", or the carried code.
  std::string message() const;
  bool operator==(const SigninError&) const = default;
};

// Refused to Refused; Unavailable and BadReply to Text "unavailable" / "bad-reply".
SigninError signin_error_from(NetErrorKind kind);

// True when a record existed. Fails only with Busy (lock) or NoVault (keyring).
Result<bool, SigninError> sign_out_everywhere(SigninContext& context);

// sign_out_everywhere with its log line ("forget: record removed", "forget: no record",
// "forget: busy", "forget: no-vault"); the error is the code text.
Result<bool, std::string> forget_with(SigninContext& context);

// forget_with on a context for `dir` (keyring entry, LOCK_WAIT, new HTTPS client). Blocking:
// callers run it on the async runtime's blocking pool.
Result<bool, std::string> forget_job(const std::filesystem::path& dir);

// The blocking body of the forget commands: false at once when the shared sign-in is switched off,
// else forget_job(signin_dir()). A pool that cannot join it answers "worker" itself.
Result<bool, std::string> forget_shared_record();

}  // namespace shared_signin
