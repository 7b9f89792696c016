// The shared record's entry in the desktop keyring (Secret Service over D-Bus).
#pragma once

#include <string>
#include <variant>

#include "shared_signin/record.h"
#include "shared_signin/result.h"

namespace shared_signin {

// Where the record lives: the item with "service" = service, "username" = account, "target" = "default".
struct VaultTarget {
  std::string service;
  std::string account;
};

// The reverse-domain prefix followed by ".desktop.signin".
std::string signin_vault_service();
VaultTarget vault_target();

// The error text of the Secret Service client.
struct StoreError {
  std::string text;
};
struct NoRecord {};

// A valid record; absent (no entry, or one that does not read as a valid record); or an error.
using LoadOutcome = std::variant<SharedRecord, NoRecord, StoreError>;

// All of these block on D-Bus and may be called from any thread.
LoadOutcome load_shared_record(const VaultTarget& target);
// Writes the entry's secret whole (creating the entry in the default collection when it is missing).
Status<StoreError> store_shared_record(const VaultTarget& target, const std::string& json_text);
// No entry counts as success.
Status<StoreError> delete_shared_record(const VaultTarget& target);

// Unlocks now what the calls above would unlock later (the entry's item; with may_create and no entry, the
// default collection), so that the desktop's unlock prompt, however long the user takes, is answered before
// the device lock is taken and never while it is held. Fails only when an unlock was refused.
Status<StoreError> unlock_shared_record_entry(const VaultTarget& target, bool may_create);

}  // namespace shared_signin
