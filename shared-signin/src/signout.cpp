#include "shared_signin/signout.h"

#include "shared_signin/device_lock.h"
#include "shared_signin/enabled.h"
#include "shared_signin/log.h"
#include "shared_signin/marker.h"
#include "shared_signin/signin_dir.h"

namespace shared_signin {

std::string SigninError::message() const {
  switch (kind) {
    case Kind::Busy: return "busy";
    case Kind::Refused: return "refused";
    case Kind::NoVault: return "no-vault";
    case Kind::Text: return code;
  }
  return code;
}

SigninError signin_error_from(NetErrorKind kind) {
  switch (kind) {
    case NetErrorKind::Refused: return SigninError::refused();
    case NetErrorKind::Unavailable: return SigninError::text("unavailable");
    case NetErrorKind::BadReply: return SigninError::text("bad-reply");
  }
  return SigninError::text("unavailable");
}

Result<bool, SigninError> sign_out_everywhere(SigninContext& context) {
  if (!unlock_shared_record_entry(context.vault, false)) return err(SigninError::no_vault());
  LockOutcome outcome = acquire_device_lock(context.dir, context.lock_wait);
  auto* lock = std::get_if<DeviceLock>(&outcome);
  if (lock == nullptr) return err(SigninError::busy());

  LoadOutcome loaded = load_shared_record(context);
  if (std::holds_alternative<StoreError>(loaded)) return err(SigninError::no_vault());
  const auto* record = std::get_if<SharedRecord>(&loaded);

  // The platform's answer does not matter: the local sign-out goes ahead whatever it says.
  if (record != nullptr) send_logout(context.http, record->refresh_token);

  if (auto deleted = delete_shared_record(context.vault); !deleted) return err(SigninError::no_vault());
  write_signed_out_at(context.dir);
  lock->release();
  return record != nullptr;
}

Result<bool, std::string> forget_with(SigninContext& context) {
  auto result = sign_out_everywhere(context);
  if (!result) {
    std::string code = result.error().message();
    signin_log("forget: " + code);
    return err(std::move(code));
  }
  signin_log(result.value() ? "forget: record removed" : "forget: no record");
  return result.value();
}

Result<bool, std::string> forget_job(const std::filesystem::path& dir) {
  SigninContext context{vault_target(), dir, LOCK_WAIT, signin_http_client()};
  return forget_with(context);
}

Result<bool, std::string> forget_shared_record() {
  if (!shared_signin_enabled()) return false;
  return forget_job(signin_dir());
}

}  // namespace shared_signin
