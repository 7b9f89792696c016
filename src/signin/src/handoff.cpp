#include "signin/handoff.h"

#include <variant>

#include "shared_signin/credential_store.h"
#include "shared_signin/device_lock.h"
#include "shared_signin/enabled.h"
#include "shared_signin/log.h"
#include "shared_signin/marker.h"
#include "shared_signin/net.h"
#include "shared_signin/record.h"
#include "shared_signin/url.h"
#include "signin/handoff_next.h"
#include "signin/watcher.h"

namespace shell {
namespace {

using shared_signin::err;
using shared_signin::NetErrorKind;

// The platform no longer honours the record: it is of no use to any shell.
HandoffFailure refused(shared_signin::SigninContext& context) {
  (void)shared_signin::delete_shared_record(context.vault);
  return HandoffFailure::Refused;
}

}  // namespace

std::string_view handoff_failure_text(HandoffFailure failure) {
  switch (failure) {
    case HandoffFailure::NoRecord: return "no-record";
    case HandoffFailure::Refused: return "refused";
    case HandoffFailure::Offline: return "offline";
    case HandoffFailure::Busy: return "busy";
    case HandoffFailure::NoVault: return "no-vault";
  }
  return "offline";
}

shared_signin::Result<std::string, HandoffFailure> handoff_address(shared_signin::SigninContext& context,
                                                                   std::string_view start_address) {
  if (!shared_signin::unlock_shared_record_entry(context.vault, false)) return err(HandoffFailure::NoVault);
  // Held across both requests, so no other shell rotates the record in between.
  auto locked = shared_signin::acquire_device_lock(context.dir, context.lock_wait);
  if (!std::holds_alternative<shared_signin::DeviceLock>(locked)) return err(HandoffFailure::Busy);

  auto loaded = shared_signin::load_shared_record(context);
  if (std::holds_alternative<shared_signin::StoreError>(loaded)) return err(HandoffFailure::NoVault);
  const auto* record = std::get_if<shared_signin::SharedRecord>(&loaded);
  if (record == nullptr) return err(HandoffFailure::NoRecord);

  auto session = shared_signin::refresh_session(context.http, record->refresh_token);
  if (!session) {
    if (session.error() == NetErrorKind::Refused) return err(refused(context));
    return err(HandoffFailure::Offline);
  }
  auto rotated = shared_signin::new_shared_record(record->user_id, session.value().refresh_token);
  if (!rotated) return err(HandoffFailure::NoVault);
  if (!shared_signin::store_shared_record(context.vault, shared_signin::shared_record_to_json(*rotated)))
    return err(HandoffFailure::NoVault);

  auto ticket = shared_signin::mint_ticket(context.http, session.value().access_token);
  if (!ticket) {
    if (ticket.error() == NetErrorKind::Refused) return err(refused(context));
    return err(HandoffFailure::Offline);
  }
  return shared_signin::handoff_url(ticket.value(), handoff_next(start_address));
}

std::string startup_handoff_with(shared_signin::SigninContext& context, const std::string& start_address) {
  // A sign-out everywhere from before this start is not news to this process; only a later one is.
  last_seen_signout.store(shared_signin::read_signed_out_at(context.dir));
  auto address = handoff_address(context, start_address);
  if (!address) {
    shared_signin::signin_log("start: own sign-in (" + std::string(handoff_failure_text(address.error())) + ")");
    return start_address;
  }
  shared_signin::signin_log("start: shared session \u2192 ticket hand-off");
  return std::move(address).value();
}

std::string startup_handoff(const std::string& start_address) {
  if (!shared_signin::shared_signin_enabled()) {
    shared_signin::signin_log("start: off");
    return start_address;
  }
  auto context = shared_signin::signin_context();
  return startup_handoff_with(context, start_address);
}

}  // namespace shell
