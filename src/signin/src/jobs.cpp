/*
 * Turns an access token or a ticket from the page into the shared record in the vault. Both routes
 * meet in publish, which unlocks the entry, takes the device lock, mints a ticket first when it
 * was given an access token, and hands over to store_granted. The outcome then passes through
 * logged, which writes it to the sign-in log and reduces it to a JobResult with a plain error
 * code. The _job functions build a context for a directory; the _with functions work on the
 * caller's.
 */
#include "signin/jobs.h"

#include <variant>

#include "shared_signin/credential_store.h"
#include "shared_signin/device_lock.h"
#include "shared_signin/log.h"
#include "shared_signin/net.h"
#include "shared_signin/record.h"
#include "shared_signin/signout.h"
#include "shared_signin/text.h"

namespace shell {
namespace {

using shared_signin::err;
using shared_signin::SigninError;
using Outcome = shared_signin::Result<bool, SigninError>;

// Redeems the ticket and stores what it grants; the device lock is held by the caller.
Outcome store_granted(shared_signin::SigninContext& context, std::string_view ticket) {
  auto grant = shared_signin::redeem_ticket(context.http, ticket);
  if (!grant) return err(shared_signin::signin_error_from(grant.error()));
  // The grant's access token is not kept: the record holds the user id and the refresh token only.
  auto record = shared_signin::new_shared_record(grant.value().user_id, grant.value().refresh_token);
  if (!record) return err(SigninError::no_vault());
  if (!shared_signin::store_shared_record(context.vault, shared_signin::shared_record_to_json(*record)))
    return err(SigninError::no_vault());
  return true;
}

// The input goes out exactly as the page gave it; only the emptiness test looks at it trimmed.
Outcome publish(shared_signin::SigninContext& context, std::string_view input, bool input_is_access_token) {
  if (shared_signin::trim_white_space(input).empty())
    return err(SigninError::text(input_is_access_token ? "bad-token" : "bad-ticket"));
  // Unlocked before the device lock is taken, so that time spent on a keyring prompt is not time
  // spent holding the lock.
  if (!shared_signin::unlock_shared_record_entry(context.vault, true)) return err(SigninError::no_vault());
  // The lock lives in this local until publish returns, so minting, redeeming and storing all
  // happen under it. Whatever else comes back instead of a DeviceLock is reported as busy.
  auto locked = shared_signin::acquire_device_lock(context.dir, context.lock_wait);
  if (!std::holds_alternative<shared_signin::DeviceLock>(locked)) return err(SigninError::busy());
  if (!input_is_access_token) return store_granted(context, input);
  auto ticket = shared_signin::mint_ticket(context.http, input);
  if (!ticket) return err(shared_signin::signin_error_from(ticket.error()));
  return store_granted(context, ticket.value());
}

// Gets only the word and the outcome, not the token or ticket, so neither can be put into the log
// line here.
JobResult logged(std::string_view word, const Outcome& outcome) {
  std::string prefix = std::string(word) + ": ";
  if (outcome) {
    shared_signin::signin_log(prefix + "shared record written");
    return true;
  }
  std::string code = outcome.error().message();
  shared_signin::signin_log(prefix + code);
  return err(std::move(code));
}

shared_signin::SigninContext context_for(const std::filesystem::path& dir) {
  return shared_signin::SigninContext{shared_signin::vault_target(), dir, shared_signin::LOCK_WAIT,
                                      shared_signin::signin_http_client()};
}

}  // namespace

JobResult mint_with(shared_signin::SigninContext& context, std::string_view access_token) {
  return logged("mint", publish(context, access_token, true));
}

JobResult adopt_with(shared_signin::SigninContext& context, std::string_view ticket) {
  return logged("adopt", publish(context, ticket, false));
}

JobResult mint_job(const std::filesystem::path& dir, std::string_view access_token) {
  auto context = context_for(dir);
  return mint_with(context, access_token);
}

JobResult adopt_job(const std::filesystem::path& dir, std::string_view ticket) {
  auto context = context_for(dir);
  return adopt_with(context, ticket);
}

}  // namespace shell
