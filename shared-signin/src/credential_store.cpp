// The record's keyring entry over the Secret Service API. The entry is the one item whose
// "target", "service" and "username" attributes match; other shells may set "application" and
// the label differently, so those never take part in the lookup.
#include "shared_signin/credential_store.h"

#include <libsecret/secret.h>

#include <build_values.h>

#include "gobject_ptr.h"
#include "shared_signin/text.h"

namespace shared_signin {
namespace {

// Part of the lookup as well as the label: with another value, entries already stored would no
// longer be found.
constexpr char kTarget[] = "default";
constexpr char kClientVersion[] = "0.1.0";

// Owns the GList of items that a search gives.
struct ItemList {
  GList* items = nullptr;
  // Drops the reference on each item as well as the list nodes. A copy would free the same list
  // twice, so Entry is handed on by reference.
  ~ItemList() { g_list_free_full(items, g_object_unref); }
};

// Prefers the library's message. The fallback covers calls that give null without setting an
// error.
StoreError error_text(const ErrorOut& error, const char* fallback) {
  return StoreError{error.get() != nullptr && error.get()->message != nullptr ? error.get()->message : fallback};
}

// The table has no destroy functions and borrows its strings, so target must outlive it. Each call
// builds a new table, so what create_item adds never reaches a search.
GHashTablePtr lookup_attributes(const VaultTarget& target) {
  GHashTablePtr attributes(g_hash_table_new(g_str_hash, g_str_equal));
  g_hash_table_insert(attributes.get(), const_cast<char*>("target"), const_cast<char*>(kTarget));
  g_hash_table_insert(attributes.get(), const_cast<char*>("service"), const_cast<char*>(target.service.c_str()));
  g_hash_table_insert(attributes.get(), const_cast<char*>("username"), const_cast<char*>(target.account.c_str()));
  return attributes;
}

// The entry as it stands: the connection and the matching items.
struct Entry {
  GObjectPtr<SecretService> service;
  ItemList found;
  GList* items() const { return found.items; }
  std::size_t count() const { return g_list_length(found.items); }
  // Needs count() to be at least 1, since an empty GList is a null pointer.
  SecretItem* item() const { return SECRET_ITEM(found.items->data); }
};

// Finding nothing is a success here, so callers must look at count(), which is then 0 or 1. The
// search passes no unlock flag, so the item may still be locked.
Status<StoreError> open_entry(const VaultTarget& target, Entry& entry) {
  ErrorOut error;
  entry.service.reset(
      secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, error.out()));
  if (entry.service == nullptr) return err(error_text(error, "cannot reach the Secret Service"));

  GHashTablePtr attributes = lookup_attributes(target);
  // SECRET_SEARCH_ALL is what makes the duplicate check below work; without it the search stops at
  // the first match.
  entry.found.items =
      secret_service_search_sync(entry.service.get(), nullptr, attributes.get(), SECRET_SEARCH_ALL, nullptr, error.out());
  // A null list is also the normal result for no match, so the error decides and not the list.
  if (error) return err(error_text(error, "keyring search failed"));
  if (entry.count() > 1) return err(StoreError{"more than one keyring item matches the shared sign-in entry"});
  return {};
}

// An item of a locked keyring is unlocked first; that may show the desktop's unlock prompt.
Status<StoreError> unlock(SecretService* service, GList* objects) {
  ErrorOut error;
  GList* unlocked = nullptr;
  secret_service_unlock_sync(service, objects, nullptr, &unlocked, error.out());
  std::size_t count = g_list_length(unlocked);
  g_list_free_full(unlocked, g_object_unref);
  if (error) return err(error_text(error, "cannot unlock the keyring"));
  // The call can end without an error and still have unlocked nothing, so an empty list counts as
  // a refusal.
  if (count == 0) return err(StoreError{"the keyring is locked"});
  return {};
}

Status<StoreError> unlock_item(Entry& entry) {
  if (!secret_item_get_locked(entry.item())) return {};
  // A one-node list on the stack that borrows the item; it must not be passed to g_list_free.
  GList one{entry.item(), nullptr, nullptr};
  return unlock(entry.service.get(), &one);
}

// For vault_target() the label starts with "shared@", then the service, then ":default (" and the
// client name with its version.
std::string item_label(const VaultTarget& target) {
  return target.account + "@" + target.service + ":" + kTarget + " (" + build_values::secret_client + " " +
         kClientVersion + ")";
}

Status<StoreError> open_default_collection(Entry& entry, GObjectPtr<SecretCollection>& collection) {
  ErrorOut error;
  collection.reset(secret_collection_for_alias_sync(entry.service.get(), SECRET_COLLECTION_DEFAULT,
                                                    SECRET_COLLECTION_NONE, nullptr, error.out()));
  if (error) return err(error_text(error, "cannot open the default keyring"));
  // A missing alias gives null with no error set, hence the separate test.
  if (collection == nullptr) return err(StoreError{"the keyring has no default collection"});
  if (secret_collection_get_locked(collection.get())) {
    GList one{collection.get(), nullptr, nullptr};
    if (auto s = unlock(entry.service.get(), &one); !s) return s;
  }
  return {};
}

// Expects that open_entry found no match. The collection is unlocked before the item is created in
// it.
Status<StoreError> create_item(Entry& entry, const VaultTarget& target, SecretValue* value) {
  ErrorOut error;
  GObjectPtr<SecretCollection> collection;
  if (auto s = open_default_collection(entry, collection); !s) return s;
  GHashTablePtr attributes = lookup_attributes(target);
  g_hash_table_insert(attributes.get(), const_cast<char*>("application"), const_cast<char*>(build_values::secret_client));
  std::string label = item_label(target);
  // With REPLACE, an item that has gained these same attributes since the search is overwritten. A
  // second one would make every later open_entry fail as ambiguous.
  GObjectPtr<SecretItem> item(secret_item_create_sync(collection.get(), nullptr, attributes.get(), label.c_str(), value,
                                                      SECRET_ITEM_CREATE_REPLACE, nullptr, error.out()));
  if (item == nullptr) return err(error_text(error, "cannot create the keyring item"));
  return {};
}

}  // namespace

std::string signin_vault_service() { return std::string(build_values::reverse_domain) + ".desktop.signin"; }

// Service and account together identify the entry, so changing either one leaves existing records
// behind.
VaultTarget vault_target() { return VaultTarget{signin_vault_service(), "shared"}; }

LoadOutcome load_shared_record(const VaultTarget& target) {
  Entry entry;
  if (auto s = open_entry(target, entry); !s) return s.error();
  if (entry.count() == 0) return NoRecord{};
  // Must come before the load, because a locked item does not give out its secret.
  if (auto s = unlock_item(entry); !s) return s.error();

  ErrorOut error;
  if (!secret_item_load_secret_sync(entry.item(), nullptr, error.out())) {
    return error_text(error, "cannot read the keyring item");
  }
  // Returns the secret that the load above cached in the item, as a new reference that
  // SecretValuePtr owns.
  SecretValuePtr secret(secret_item_get_secret(entry.item()));
  if (secret == nullptr) return StoreError{"the keyring item has no secret"};
  gsize length = 0;
  const gchar* bytes = secret_value_get(secret.get(), &length);
  // The view borrows from secret, which lives until the function returns. The explicit length
  // keeps any zero byte inside the text, so decoding sees the whole secret.
  std::string_view text(bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0);
  // Bytes that are not UTF-8 are reported as an error, whereas valid text that fails to decode
  // counts as no record.
  if (!is_valid_utf8(text)) return StoreError{"the keyring item's secret is not valid UTF-8"};
  std::optional<SharedRecord> record = decode_shared_record(text);
  if (!record) return NoRecord{};
  return *std::move(record);
}

Status<StoreError> store_shared_record(const VaultTarget& target, const std::string& json_text) {
  Entry entry;
  if (auto s = open_entry(target, entry); !s) return s;
  SecretValuePtr value(secret_value_new(json_text.data(), static_cast<gssize>(json_text.size()), "text/plain"));
  if (entry.count() == 0) return create_item(entry, target, value.get());
  // An existing item gets only a new secret; its label and attributes stay as whichever shell
  // created it set them.
  if (auto s = unlock_item(entry); !s) return s;
  ErrorOut error;
  if (!secret_item_set_secret_sync(entry.item(), value.get(), nullptr, error.out())) {
    return err(error_text(error, "cannot write the keyring item"));
  }
  return {};
}

Status<StoreError> delete_shared_record(const VaultTarget& target) {
  Entry entry;
  if (auto s = open_entry(target, entry); !s) return s;
  // Returning before the unlock means that deleting a missing entry never raises a prompt.
  if (entry.count() == 0) return {};
  if (auto s = unlock_item(entry); !s) return s;
  ErrorOut error;
  if (!secret_item_delete_sync(entry.item(), nullptr, error.out())) {
    return err(error_text(error, "cannot delete the keyring item"));
  }
  return {};
}

Status<StoreError> unlock_shared_record_entry(const VaultTarget& target, bool may_create) {
  Entry entry;
  // Outside the lock another shell may be replacing the item: what this look finds is left to the call
  // made under the lock to judge. Only a refused unlock is an answer here.
  if (!open_entry(target, entry)) return {};
  // After a successful open_entry the count is 0 or 1, so from here on there is no entry.
  if (entry.count() == 1) return unlock_item(entry);
  if (!may_create) return {};
  GObjectPtr<SecretCollection> collection;
  // The collection handle is dropped on return, but the unlock stays in effect because the keyring
  // service holds that state.
  return open_default_collection(entry, collection);
}

}  // namespace shared_signin
