// The shared record's keyring entry against a real gnome-keyring daemon (run through
// tests/harness/keyring-session), and without any Secret Service at all.
#include <gtest/gtest.h>

#include <libsecret/secret.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "shared_signin/credential_store.h"
#include "shared_signin/record.h"

namespace shared_signin {
namespace {

// Sixteen characters long. StoredTextsAreReadStrictly drops one and expects the remaining fifteen
// to be refused, so a shorter value here would break the tests that expect a record back.
const std::string kToken = "0123456789abcdef";

// Only the presence of the variable counts; an empty value passes too.
bool in_private_session() { return std::getenv("KEYRING_SESSION_PRIVATE") != nullptr; }

// A load has three outcomes: a SharedRecord, NoRecord when there is no entry or its text is not a
// valid record, and StoreError when the keyring itself gives no usable answer.
bool is_absent(const LoadOutcome& o) { return std::holds_alternative<NoRecord>(o); }
bool is_error(const LoadOutcome& o) { return std::holds_alternative<StoreError>(o); }

// Direct access to the daemon, to plant and inspect items the way another shell would.
class Keyring {
 public:
  // A failed connection leaves service_ null and the error text is dropped, so a test has to check
  // ok() before it uses the object.
  Keyring() {
    GError* error = nullptr;
    service_ = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (error != nullptr) g_error_free(error);
  }
  ~Keyring() {
    if (service_ != nullptr) g_object_unref(service_);
  }
  bool ok() const { return service_ != nullptr; }

  // Every item with the given attributes, secrets loaded.
  std::vector<SecretItem*> find(std::initializer_list<std::pair<const char*, std::string>> attrs) {
    // The table keeps bare pointers into attrs and frees nothing itself. That works because attrs
    // outlives the synchronous search.
    GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
    for (const auto& [k, v] : attrs) g_hash_table_insert(table, const_cast<char*>(k), const_cast<char*>(v.c_str()));
    // Without SECRET_SEARCH_ALL at most one match would come back, and the tests that count items
    // would prove nothing. Without SECRET_SEARCH_LOAD_SECRETS secret_of would find no value. A
    // failed search gives a null list and so an empty vector.
    GList* found = secret_service_search_sync(
        service_, nullptr, table, static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
        nullptr, nullptr);
    g_hash_table_unref(table);
    std::vector<SecretItem*> items;
    for (GList* l = found; l != nullptr; l = l->next) items.push_back(SECRET_ITEM(l->data));
    // Frees the list cells only. The item references move to owned_, so callers must not unref
    // what they get.
    g_list_free(found);
    owned_.insert(owned_.end(), items.begin(), items.end());
    return items;
  }
  // The application attribute is left out on purpose of the search: items written by another shell
  // count as the entry too.
  std::vector<SecretItem*> entry_items() {
    return find({{"target", "default"}, {"service", vault_target().service}, {"username", "shared"}});
  }

  // An item in the default collection with any attributes, label and secret bytes.
  bool create(std::initializer_list<std::pair<const char*, std::string>> attrs, const char* label,
              const std::string& secret) {
    GError* error = nullptr;
    SecretCollection* collection = secret_collection_for_alias_sync(
        service_, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    // A missing default collection gives null without setting an error, so the error is tested
    // separately before it is freed.
    if (collection == nullptr) {
      if (error != nullptr) g_error_free(error);
      return false;
    }
    GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
    for (const auto& [k, v] : attrs) g_hash_table_insert(table, const_cast<char*>(k), const_cast<char*>(v.c_str()));
    SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
    // SECRET_ITEM_CREATE_NONE does not replace an item with equal attributes, so planting never
    // silently overwrites one.
    SecretItem* item = secret_item_create_sync(collection, nullptr, table, label, value, SECRET_ITEM_CREATE_NONE,
                                               nullptr, &error);
    secret_value_unref(value);
    g_hash_table_unref(table);
    g_object_unref(collection);
    if (error != nullptr) g_error_free(error);
    if (item == nullptr) return false;
    g_object_unref(item);
    return true;
  }

  // Goes by the same three attributes as entry_items, so items that differ in target, service or
  // username stay.
  void remove_all_entries() {
    for (SecretItem* item : entry_items()) secret_item_delete_sync(item, nullptr, nullptr);
  }

  static std::string secret_of(SecretItem* item) {
    SecretValue* value = secret_item_get_secret(item);
    if (value == nullptr) return {};
    gsize length = 0;
    // The bytes belong to the value and are copied before it is released. Taking the length along
    // keeps secrets whole that are not plain C strings.
    const gchar* bytes = secret_value_get(value, &length);
    std::string out(bytes, length);
    secret_value_unref(value);
    return out;
  }
  // An attribute that is not there reads as "", the same as one that is empty. The text belongs to
  // the table, hence the copy before the unref.
  static std::string attribute(SecretItem* item, const char* name) {
    GHashTable* attrs = secret_item_get_attributes(item);
    const char* v = static_cast<const char*>(g_hash_table_lookup(attrs, name));
    std::string out = v != nullptr ? v : "";
    g_hash_table_unref(attrs);
    return out;
  }

  SecretService* service() const { return service_; }

  // Pointers handed out by find and entry_items may dangle after this, so it belongs after their
  // last use.
  void release_found() {
    for (SecretItem* item : owned_) g_object_unref(item);
    owned_.clear();
  }

 private:
  SecretService* service_ = nullptr;
  std::vector<SecretItem*> owned_;
};

// Clears the shared entry before and after each test, so no test sees another's record. Items
// under other attributes are not covered; a test that plants them removes them itself.
class KeyringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(in_private_session()) << "run this through tests/harness/keyring-session, never on a real keyring";
    ASSERT_TRUE(keyring_.ok()) << "no Secret Service in this session";
    keyring_.remove_all_entries();
  }
  void TearDown() override {
    keyring_.remove_all_entries();
    // Has to come second: remove_all_entries searches once more and so adds further references to
    // owned_.
    keyring_.release_found();
  }
  Keyring keyring_;
  const VaultTarget target_ = vault_target();
};

// The names are spelled out here because entries are found by them: with a different service or
// account, records that are already stored would no longer be found.
TEST_F(KeyringTest, TargetNames) {
  EXPECT_EQ(target_.service, "io.ravlo.desktop.signin");
  EXPECT_EQ(target_.account, "shared");
  EXPECT_EQ(signin_vault_service(), "io.ravlo.desktop.signin");
}

// Walks one entry through its whole life: absent, stored, overwritten, deleted and deleted again.
// Loads check what the store reports, and direct searches check what the daemon really holds.
TEST_F(KeyringTest, StoreLoadOverwriteDelete) {
  EXPECT_TRUE(unlock_shared_record_entry(target_, true).ok()) << "an unlocked keyring without the entry";
  EXPECT_TRUE(delete_shared_record(target_).ok()) << "no entry counts as deleted";
  EXPECT_TRUE(is_absent(load_shared_record(target_)));

  // The fields follow the order of the JSON array form: v, user_id, refresh_token, updated_at.
  SharedRecord first{1, "user1", kToken, 1700000000001};
  ASSERT_TRUE(store_shared_record(target_, shared_record_to_json(first)).ok());
  LoadOutcome loaded = load_shared_record(target_);
  ASSERT_TRUE(std::holds_alternative<SharedRecord>(loaded));
  EXPECT_EQ(std::get<SharedRecord>(loaded), first);

  // User, token and time all differ from the first record, so a leftover from any of them would
  // fail the comparison.
  SharedRecord second{1, "user2", kToken + "/rotated", 1700000000002};
  ASSERT_TRUE(store_shared_record(target_, shared_record_to_json(second)).ok());
  loaded = load_shared_record(target_);
  ASSERT_TRUE(std::holds_alternative<SharedRecord>(loaded));
  EXPECT_EQ(std::get<SharedRecord>(loaded), second);
  // Asked of the daemon directly, since a successful load does not show the exact bytes that were
  // written.
  auto items = keyring_.entry_items();
  ASSERT_EQ(items.size(), 1u) << "overwritten in place, not added";
  EXPECT_EQ(Keyring::secret_of(items[0]), shared_record_to_json(second)) << "the secret is the JSON text and nothing else";

  EXPECT_TRUE(unlock_shared_record_entry(target_, false).ok()) << "an unlocked keyring with the entry";
  ASSERT_TRUE(delete_shared_record(target_).ok());
  EXPECT_TRUE(is_absent(load_shared_record(target_)));
  EXPECT_TRUE(keyring_.entry_items().empty());
  // Deleting is repeatable: the entry is gone by now and the call still succeeds.
  EXPECT_TRUE(delete_shared_record(target_).ok());
}

TEST_F(KeyringTest, ItemAttributesAndLabel) {
  ASSERT_TRUE(store_shared_record(target_, shared_record_to_json({1, "u", kToken, 5})).ok());
  auto items = keyring_.entry_items();
  ASSERT_EQ(items.size(), 1u);
  // This attribute records who wrote the item. It plays no part in finding it, unlike the three
  // that follow.
  EXPECT_EQ(Keyring::attribute(items[0], "application"), "ravlo-desktop");
  EXPECT_EQ(Keyring::attribute(items[0], "service"), "io.ravlo.desktop.signin");
  EXPECT_EQ(Keyring::attribute(items[0], "username"), "shared");
  EXPECT_EQ(Keyring::attribute(items[0], "target"), "default");
  gchar* label = secret_item_get_label(items[0]);
  // The label is made up of username@service:target and then the application with its version, so
  // a new version number changes the expected text.
  EXPECT_STREQ(label, "shared@io.ravlo.desktop.signin:default (ravlo-desktop 0.1.0)");
  g_free(label);
}

TEST_F(KeyringTest, AnotherShellsItemIsFoundByItsThreeAttributes) {
  // Same target, service and username as our own entry, but a different application and label.
  // Loading it shows that the search does not look at those two.
  ASSERT_TRUE(keyring_.create({{"target", "default"}, {"service", target_.service}, {"username", "shared"},
                               {"application", "some-other-shell"}},
                              "written elsewhere", shared_record_to_json({1, "other", kToken, 9})));
  LoadOutcome loaded = load_shared_record(target_);
  ASSERT_TRUE(std::holds_alternative<SharedRecord>(loaded));
  EXPECT_EQ(std::get<SharedRecord>(loaded).user_id, "other");

  ASSERT_TRUE(store_shared_record(target_, shared_record_to_json({1, "mine", kToken, 10})).ok());
  auto items = keyring_.entry_items();
  ASSERT_EQ(items.size(), 1u) << "the other shell's item is the entry and is overwritten";
  EXPECT_EQ(std::get<SharedRecord>(load_shared_record(target_)).user_id, "mine");
}

// Each planted item differs from the entry in a single attribute, the first in username and the
// second in target. A search that ignored either one would load "x" or "y" here instead of finding
// nothing.
TEST_F(KeyringTest, OtherItemsAreLeftAlone) {
  ASSERT_TRUE(keyring_.create({{"target", "default"}, {"service", target_.service}, {"username", "someone"}}, "x",
                              shared_record_to_json({1, "x", kToken, 1})));
  ASSERT_TRUE(keyring_.create({{"target", "other"}, {"service", target_.service}, {"username", "shared"}}, "y",
                              shared_record_to_json({1, "y", kToken, 1})));
  EXPECT_TRUE(is_absent(load_shared_record(target_)));
  ASSERT_TRUE(store_shared_record(target_, shared_record_to_json({1, "z", kToken, 1})).ok());
  ASSERT_TRUE(delete_shared_record(target_).ok());
  // Checked after both a store and a delete, so neither operation may have touched the neighbours.
  EXPECT_EQ(keyring_.find({{"service", target_.service}, {"username", "someone"}}).size(), 1u);
  EXPECT_EQ(keyring_.find({{"service", target_.service}, {"target", "other"}}).size(), 1u);
  // Searches by service alone to catch both planted items, which TearDown would not find.
  for (SecretItem* item : keyring_.find({{"service", target_.service}})) secret_item_delete_sync(item, nullptr, nullptr);
}

TEST_F(KeyringTest, StoredTextsAreReadStrictly) {
  // True means the text loads as a record, false that it counts as no record. An extra key, the
  // array form and surrounding white space are accepted. A repeated key, a missing field, a
  // version of 2 or 256, a token of fifteen characters, trailing text, and text that is empty or
  // not JSON are refused.
  const std::pair<std::string, bool> cases[] = {
      {R"({"v":1,"user_id":"u","refresh_token":")" + kToken + R"(","updated_at":1,"extra":true})", true},
      {R"([1,"u",")" + kToken + R"(",1])", true},
      {" \n" + shared_record_to_json({1, "u", kToken, 1}) + "\n", true},
      {R"({"v":1,"v":1,"user_id":"u","refresh_token":")" + kToken + R"(","updated_at":1})", false},
      {R"([1,"u",")" + kToken + R"("])", false},
      {R"({"v":2,"user_id":"u","refresh_token":")" + kToken + R"(","updated_at":1})", false},
      {R"({"v":256,"user_id":"u","refresh_token":")" + kToken + R"(","updated_at":1})", false},
      {R"({"v":1,"user_id":"u","refresh_token":")" + kToken.substr(1) + R"(","updated_at":1})", false},
      {shared_record_to_json({1, "u", kToken, 1}) + "x", false},
      {"not json", false},
      {"", false},
  };
  // Storing does not check the text, only loading does, so even the refused cases must store
  // without error. Each case overwrites the one before it.
  for (const auto& [text, ok] : cases) {
    ASSERT_TRUE(store_shared_record(target_, text).ok()) << text;
    LoadOutcome loaded = load_shared_record(target_);
    if (ok) {
      EXPECT_TRUE(std::holds_alternative<SharedRecord>(loaded)) << text;
    } else {
      // Text that cannot be used is reported as NoRecord, not as a StoreError.
      EXPECT_TRUE(is_absent(loaded)) << text;
    }
  }
}

TEST_F(KeyringTest, ASecretThatIsNotUtf8IsAnError) {
  // The bytes 0xff and 0xfe occur nowhere in valid UTF-8. The item is planted directly, and the
  // result differs from that of broken JSON: a StoreError, not NoRecord.
  ASSERT_TRUE(keyring_.create({{"target", "default"}, {"service", target_.service}, {"username", "shared"}}, "bad",
                              std::string("{\"v\":1,\xff\xfe}")));
  LoadOutcome loaded = load_shared_record(target_);
  ASSERT_TRUE(is_error(loaded));
  EXPECT_FALSE(std::get<StoreError>(loaded).text.empty());
}

TEST_F(KeyringTest, SeveralMatchingItemsAreAnError) {
  // The differing application values make two separate items, while both still match the three
  // attributes that identify the entry.
  for (const char* app : {"one", "two"}) {
    ASSERT_TRUE(keyring_.create(
        {{"target", "default"}, {"service", target_.service}, {"username", "shared"}, {"application", app}}, app,
        shared_record_to_json({1, "u", kToken, 1})));
  }
  // With two candidates no operation picks one: load, store and delete all fail.
  EXPECT_TRUE(is_error(load_shared_record(target_)));
  EXPECT_FALSE(store_shared_record(target_, shared_record_to_json({1, "u", kToken, 2})).ok());
  EXPECT_FALSE(delete_shared_record(target_).ok());
  EXPECT_EQ(keyring_.entry_items().size(), 2u) << "nothing was changed";
}

// Run in a session of its own: the keyring stays locked afterwards.
TEST(KeyringLocked, ALockedKeyringIsAnErrorNotAHang) {
  ASSERT_TRUE(in_private_session()) << "run this through tests/harness/keyring-session, never on a real keyring";
  Keyring keyring;
  ASSERT_TRUE(keyring.ok());
  const VaultTarget target = vault_target();
  // Stored while the keyring is still open, so that the failures below come from the lock and not
  // from a missing entry.
  ASSERT_TRUE(store_shared_record(target, shared_record_to_json({1, "u", kToken, 1})).ok());

  GError* error = nullptr;
  SecretCollection* collection = secret_collection_for_alias_sync(keyring.service(), SECRET_COLLECTION_DEFAULT,
                                                                  SECRET_COLLECTION_NONE, nullptr, &error);
  ASSERT_NE(collection, nullptr);
  // A list of one element built on the stack as data, next and prev, so there is no list to free.
  // It borrows the collection, which is therefore released only after the lock call.
  GList one{collection, nullptr, nullptr};
  secret_service_lock_sync(keyring.service(), &one, nullptr, nullptr, &error);
  ASSERT_EQ(error, nullptr) << error->message;
  g_object_unref(collection);

  LoadOutcome loaded = load_shared_record(target);
  // An entry exists but cannot be read, and that must stay distinct from NoRecord.
  ASSERT_TRUE(is_error(loaded));
  EXPECT_FALSE(std::get<StoreError>(loaded).text.empty());
  EXPECT_FALSE(store_shared_record(target, shared_record_to_json({1, "u", kToken, 2})).ok());
  EXPECT_FALSE(delete_shared_record(target).ok());
  // The unlock that callers make before taking the device lock meets the same refusal.
  EXPECT_FALSE(unlock_shared_record_entry(target, false).ok());
  EXPECT_FALSE(unlock_shared_record_entry(target, true).ok());
}

// Run with a session bus address where nothing listens.
TEST(NoSecretService, EveryOperationGivesAnErrorText) {
  const VaultTarget target = vault_target();
  LoadOutcome loaded = load_shared_record(target);
  // Without a service nobody can say whether a record exists, so the answer is an error and not
  // NoRecord.
  ASSERT_TRUE(is_error(loaded));
  EXPECT_FALSE(std::get<StoreError>(loaded).text.empty());
  auto stored = store_shared_record(target, shared_record_to_json({1, "u", kToken, 1}));
  ASSERT_FALSE(stored.ok());
  EXPECT_FALSE(stored.error().text.empty());
  EXPECT_FALSE(delete_shared_record(target).ok());
  // Nothing was refused: the calls made under the device lock give the error.
  EXPECT_TRUE(unlock_shared_record_entry(target, true).ok());
}

}  // namespace
}  // namespace shared_signin
