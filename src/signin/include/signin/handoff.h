// The start-up hand-off: a shared record turns into a fresh session and a one-time ticket, and the
// main window opens the platform's hand-off address, which signs the page in and goes on to the
// start address. Every failure falls back to the start address itself.
#pragma once

#include <string>
#include <string_view>

#include "shared_signin/context.h"
#include "shared_signin/result.h"

namespace shell {

enum class HandoffFailure { NoRecord, Refused, Offline, Busy, NoVault };

// "no-record", "refused", "offline", "busy", "no-vault".
std::string_view handoff_failure_text(HandoffFailure failure);

// Under the device lock: refresh, store the rotated record, mint a ticket; the hand-off address.
shared_signin::Result<std::string, HandoffFailure> handoff_address(shared_signin::SigninContext& context,
                                                                   std::string_view start_address);

// Records the marker in last_seen_signout, then handoff_address with its one log line; the window
// address (the hand-off address or the start address).
std::string startup_handoff_with(shared_signin::SigninContext& context, const std::string& start_address);

// "start: off" and the start address when the shared sign-in is switched off; otherwise
// startup_handoff_with on the standard context.
std::string startup_handoff(const std::string& start_address);

}  // namespace shell
