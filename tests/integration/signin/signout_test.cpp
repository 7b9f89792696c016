// Sign-out everywhere with a real keyring (run through tests/harness/keyring-session) and the
// fake platform.
#include <gtest/gtest.h>

#include <libsecret/secret.h>

#include <cstdlib>
#include <fstream>

#include "shared_signin/context.h"
#include "shared_signin/credential_store.h"
#include "shared_signin/marker.h"
#include "shared_signin/record.h"
#include "shared_signin/signout.h"
#include "support.h"

namespace shared_signin {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;

// Runs the whole sign-out against a real keyring, a temporary sign-in directory and the fake
// platform. Each test puts the keyring, lock file or platform into a chosen state, calls
// sign_out_everywhere or one of the forget functions, and then checks all the places a sign-out
// can touch: the logout request, the stored record, the marker and the lock file. The tests
// together fix which failures stop a sign-out: a held lock or a failing keyring does, an
// unreachable or failing platform does not. Both the keyring entry and the directory are shared
// state within a test, so the order of steps matters.
constexpr char kRefresh[] = "sekrit-refresh-000000000000001";

class SignoutTest : public signin_test::PlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("KEYRING_SESSION_PRIVATE"), nullptr)
        << "run this through tests/harness/keyring-session, never on a real keyring";
    PlatformTest::SetUp();
    // A fatal failure inside the base SetUp returns only from that function, so it has to be
    // checked here before going on.
    if (HasFatalFailure()) return;
    // Every test starts without a record. Deleting has to report success even if there was none,
    // as is the case for the first test on a new keyring.
    ASSERT_TRUE(delete_shared_record(vault_target()).ok());
  }
  void TearDown() override { (void)delete_shared_record(vault_target()); }

  // Only describes the directory and does not create it, which lets a test check that nothing was
  // made there. The wait is how long a sign-out may try for the lock.
  SigninContext context(std::chrono::milliseconds wait = 3s) {
    return SigninContext{vault_target(), dir_.path() / "signin", wait, signin_http_client(platform_->endpoint())};
  }
  void store(const std::string& text) { ASSERT_TRUE(store_shared_record(vault_target(), text).ok()); }
  void store_valid() { store(shared_record_to_json({1, "u_test", kRefresh, 1})); }
  // An unreadable record counts as absent here, so this cannot prove that the keyring entry itself
  // is gone.
  bool record_present() { return std::holds_alternative<SharedRecord>(load_shared_record(vault_target())); }
  // Gives 0 while there is no directory or no marker, which is how the tests check that none was
  // written.
  std::int64_t marker() { return read_signed_out_at(dir_.path() / "signin"); }
};

TEST_F(SignoutTest, ARecordIsLoggedOutDeletedAndMarked) {
  store_valid();
  // Taken before the sign-out, so a marker at or above it must come from this call.
  std::int64_t before = now_ms();
  auto ctx = context();
  auto result = sign_out_everywhere(ctx);
  ASSERT_TRUE(result.ok()) << result.error().message();
  // The value tells whether a usable record was found, not whether the platform confirmed the
  // logout.
  EXPECT_TRUE(result.value());

  auto logout = platform_->requests_to("/api/auth/logout");
  ASSERT_EQ(logout.size(), 1u);
  EXPECT_EQ(logout[0]["body"], std::string(R"({"everywhere":true,"refreshToken":")") + kRefresh + R"("})");
  EXPECT_FALSE(record_present());
  EXPECT_GE(marker(), before);
  EXPECT_FALSE(fs::exists(dir_.path() / "signin" / "device.lock"));
  // The platform ended the session everywhere.
  auto refresh = refresh_session(ctx.http, kRefresh);
  ASSERT_FALSE(refresh.ok());
  EXPECT_EQ(refresh.error(), NetErrorKind::Refused);
}

TEST_F(SignoutTest, NoRecordSendsNothingButStillMarks) {
  auto ctx = context();
  auto result = sign_out_everywhere(ctx);
  ASSERT_TRUE(result.ok());
  EXPECT_FALSE(result.value());
  EXPECT_TRUE(platform_->requests_to("/api/auth/logout").empty());
  EXPECT_GT(marker(), 0);
}

TEST_F(SignoutTest, AnUnreadableRecordIsDeletedWithoutLogout) {
  // The key "v" appears twice, and that alone makes the record unreadable; the other fields are in
  // order. Although a refresh token is in the text, it must not be taken from there and sent.
  store(R"({"v":1,"v":1,"user_id":"u_test","refresh_token":")" + std::string(kRefresh) + R"(","updated_at":1})");
  auto ctx = context();
  auto result = sign_out_everywhere(ctx);
  ASSERT_TRUE(result.ok());
  EXPECT_FALSE(result.value());
  EXPECT_TRUE(platform_->requests_to("/api/auth/logout").empty());
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
  ASSERT_NE(service, nullptr);
  // The table gets no free functions, so it does not own its strings and literals can be put in
  // it. Searching by service alone is wider than the full set of attributes and would also find an
  // entry that differs in the others.
  GHashTable* attrs = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attrs, const_cast<char*>("service"), const_cast<char*>("io.ravlo.desktop.signin"));
  GList* left = secret_service_search_sync(service, nullptr, attrs, SECRET_SEARCH_ALL, nullptr, nullptr);
  // In GLib an empty list is a null pointer, and g_list_free_full accepts it.
  EXPECT_EQ(left, nullptr) << "the unreadable entry is gone too";
  g_list_free_full(left, g_object_unref);
  g_hash_table_unref(attrs);
  g_object_unref(service);
  EXPECT_GT(marker(), 0);
}

TEST_F(SignoutTest, AnUnreachablePlatformDoesNotStopTheSignOut) {
  store_valid();
  // Built by hand because context() points to the running platform.
  SigninContext ctx{vault_target(), dir_.path() / "signin", 3s, signin_http_client(signin_test::closed_endpoint())};
  auto result = sign_out_everywhere(ctx);
  ASSERT_TRUE(result.ok());
  // Still true: the result depends on the record that was found, even though the logout could not
  // be delivered.
  EXPECT_TRUE(result.value());
  EXPECT_FALSE(record_present());
  EXPECT_GT(marker(), 0);
}

TEST_F(SignoutTest, APlatformErrorDoesNotStopTheSignOut) {
  store_valid();
  platform_->fault("/api/auth/logout", {{"status", 500}});
  auto ctx = context();
  auto result = sign_out_everywhere(ctx);
  ASSERT_TRUE(result.ok());
  EXPECT_TRUE(result.value());
  EXPECT_FALSE(record_present());
}

TEST_F(SignoutTest, AHeldLockIsBusyAndChangesNothing) {
  store_valid();
  // The directory has to exist first, since opening a stream does not create it.
  fs::create_directories(dir_.path() / "signin");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the sign-out starts. Its time is current, so it cannot turn stale within the 200 ms wait.
  std::ofstream(dir_.path() / "signin" / "device.lock") << "1\n";
  auto ctx = context(200ms);
  auto result = sign_out_everywhere(ctx);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), SigninError::busy());
  // Nothing may be read, sent or written before the lock is held, so all the state is as it was.
  EXPECT_TRUE(record_present());
  EXPECT_EQ(marker(), 0);
  EXPECT_TRUE(platform_->requests_to("/api/auth/logout").empty());
  EXPECT_TRUE(fs::exists(dir_.path() / "signin" / "device.lock")) << "someone else's lock stays";
}

TEST_F(SignoutTest, AKeyringFailureIsNoVaultAndWritesNoMarker) {
  // Two items that both match the entry make every keyring operation fail.
  for (const char* label : {"one", "two"}) {
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
    SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                    SECRET_COLLECTION_NONE, nullptr, nullptr);
    ASSERT_NE(collection, nullptr);
    GHashTable* attrs = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attrs, const_cast<char*>("target"), const_cast<char*>("default"));
    g_hash_table_insert(attrs, const_cast<char*>("service"), const_cast<char*>("io.ravlo.desktop.signin"));
    g_hash_table_insert(attrs, const_cast<char*>("username"), const_cast<char*>("shared"));
    // This is the one attribute that differs between the two items. It keeps them apart in the
    // keyring while target, service and username match for both.
    g_hash_table_insert(attrs, const_cast<char*>("application"), const_cast<char*>(label));
    std::string text = shared_record_to_json({1, "u_test", kRefresh, 1});
    // A length of -1 means that the text ends at its terminating zero.
    SecretValue* value = secret_value_new(text.c_str(), -1, "text/plain");
    SecretItem* item =
        secret_item_create_sync(collection, nullptr, attrs, label, value, SECRET_ITEM_CREATE_NONE, nullptr, nullptr);
    ASSERT_NE(item, nullptr);
    g_object_unref(item);
    secret_value_unref(value);
    g_hash_table_unref(attrs);
    g_object_unref(collection);
    g_object_unref(service);
  }
  auto ctx = context();
  auto result = sign_out_everywhere(ctx);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), SigninError::no_vault());
  // A marker here would claim a sign-out although the record is still in the keyring.
  EXPECT_EQ(marker(), 0);
  EXPECT_TRUE(platform_->requests_to("/api/auth/logout").empty());
  // The lock was taken before the keyring failed, so this shows that the failure path releases it
  // too.
  EXPECT_FALSE(fs::exists(dir_.path() / "signin" / "device.lock"));

  // Clean up both items directly.
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
  GHashTable* attrs = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attrs, const_cast<char*>("service"), const_cast<char*>("io.ravlo.desktop.signin"));
  // SECRET_SEARCH_ALL is needed to get both items; without it the search returns one match.
  // Deleting through the store would fail for as long as two items match.
  GList* items = secret_service_search_sync(service, nullptr, attrs, SECRET_SEARCH_ALL, nullptr, nullptr);
  for (GList* l = items; l != nullptr; l = l->next) secret_item_delete_sync(SECRET_ITEM(l->data), nullptr, nullptr);
  // The list holds a reference to each item, so it is freed only after the deletions that use
  // them.
  g_list_free_full(items, g_object_unref);
  g_hash_table_unref(attrs);
  g_object_unref(service);
}

TEST_F(SignoutTest, ForgetLogsOneLineForEachOutcome) {
  {
    store_valid();
    auto ctx = context();
    // Capturing starts after the setup and ends before the first ASSERT, so the text holds the
    // output of forget_with alone and an early return cannot leave standard error captured.
    testing::internal::CaptureStderr();
    auto r = forget_with(ctx);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ravlo-signin] forget: record removed\n");
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.value());
  }
  {
    // Relies on the block above having removed the record.
    auto ctx = context();
    testing::internal::CaptureStderr();
    auto r = forget_with(ctx);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ravlo-signin] forget: no record\n");
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.value());
  }
  {
    // The directory was made by the sign-outs above, so the stream can create the file in it.
    std::ofstream(dir_.path() / "signin" / "device.lock") << "1\n";
    auto ctx = context(0ms);
    testing::internal::CaptureStderr();
    auto r = forget_with(ctx);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ravlo-signin] forget: busy\n");
    ASSERT_FALSE(r.ok());
    // forget_with reports its error as plain text, whereas sign_out_everywhere gives a
    // SigninError.
    EXPECT_EQ(r.error(), "busy");
    fs::remove(dir_.path() / "signin" / "device.lock");
  }
}

// Sets an environment variable for one scope. The destructor unsets it and does not bring back an
// earlier value, and the name is kept as a pointer, so it has to outlive the object; the tests
// pass literals.
class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
  ~EnvVar() { ::unsetenv(name_); }

 private:
  const char* name_;
};

TEST_F(SignoutTest, ForgetTouchesNothingWhenSwitchedOff) {
  store_valid();
  EnvVar dir("RAVLO_SIGNIN_DIR", (dir_.path() / "signin").string());
  // The space and the line break around the 0 are deliberate: the value still has to count as off.
  EnvVar off("RAVLO_SHARED_SIGNIN", " 0\n");
  testing::internal::CaptureStderr();
  auto r = forget_shared_record();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r.value());
  EXPECT_TRUE(record_present());
  // The switch is looked at before the lock, so not even the directory is created.
  EXPECT_FALSE(fs::exists(dir_.path() / "signin"));
}

TEST_F(SignoutTest, ForgetRunsInTheSigninDirectoryWhenOn) {
  // With no record there is nothing to log out, so the built-in platform is never called.
  EnvVar dir("RAVLO_SIGNIN_DIR", (dir_.path() / "signin").string());
  testing::internal::CaptureStderr();
  auto r = forget_shared_record();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ravlo-signin] forget: no record\n");
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r.value());
  // The marker appears in the directory named by the variable, which shows that the setting was
  // used.
  EXPECT_GT(marker(), 0);
}

}  // namespace
}  // namespace shared_signin
