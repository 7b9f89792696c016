// The start-up hand-off against the fake platform over TLS on loopback and a real keyring.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "fixture.h"
#include "shared_signin/device_lock.h"
#include "shared_signin/net.h"
#include "signin/handoff.h"
#include "signin/watcher.h"
#include "support.h"

namespace {

using json = nlohmann::json;
using shared_signin::SharedRecord;
using signin_shell_test::StderrCapture;

// The hand-off carries the path and query of this address in its next parameter, and every failure
// has to return the address unchanged.
constexpr char kPanel[] = "https://app.ravlo.io/app/velquin?standalone=1&sv=1.0.0.14";
constexpr char kRefresh[] = "sekrit-refresh-000000000000001";
// The platform accepts this refresh token in its default state. A successful refresh has to
// replace the token and store a larger updated_at.
const SharedRecord kStored{1, "u_test", kRefresh, 1700000000000};

// The body is passed as raw text under a JSON content type, so a case can also send something that
// is not JSON.
json reply(int status, const std::string& body) {
  return {{"status", status}, {"headers", {{"Content-Type", "application/json"}}}, {"body", body}};
}

class HandoffTest : public signin_test::PlatformTest {
 protected:
  // Without a running platform the rest is skipped. last_seen_signout is shared by the whole
  // process, so a value left by an earlier test has to be cleared.
  void SetUp() override {
    PlatformTest::SetUp();
    if (HasFatalFailure()) return;
    signin_shell_test::store_record(kStored);
    shell::last_seen_signout.store(0);
  }
  // The test's private directory holds the lock and the marker, and the lock wait is the library's
  // own LOCK_WAIT.
  shared_signin::SigninContext context(shared_signin::HttpEndpoint endpoint) {
    return {shared_signin::vault_target(), dir_.path(), shared_signin::LOCK_WAIT,
            shared_signin::signin_http_client(std::move(endpoint))};
  }
  // The window address and the one log line.
  std::pair<std::string, std::string> handoff(const std::string& start, shared_signin::HttpEndpoint endpoint) {
    // The context is built before the capture starts, so the log holds only what the hand-off
    // itself writes.
    auto ctx = context(std::move(endpoint));
    StderrCapture log;
    std::string address = shell::startup_handoff_with(ctx, start);
    return {address, log.finish()};
  }
  std::pair<std::string, std::string> handoff(const std::string& start) { return handoff(start, platform_->endpoint()); }
};

TEST_F(HandoffTest, ASharedRecordOpensTheHandoffAddressWithAFreshTicket) {
  {
    // The inner block closes the stream, so the marker is on disk before the hand-off reads it.
    std::ofstream marker(dir_.path() / "signed-out-at");
    marker << "1700000000123\n";
  }
  auto [address, log] = handoff(kPanel);
  EXPECT_EQ(log, "[ravlo-signin] start: shared session \u2192 ticket hand-off\n");

  const std::string head = "https://app.ravlo.io/api/sso/session?ticket=";
  // The start address is percent-encoded as a single value: "?" becomes %3F, "=" becomes %3D and
  // "&" becomes %26. Otherwise its second parameter would be read as one of the outer address.
  const std::string tail = "&next=%2Fapp%2Fvelquin%3Fstandalone%3D1%26sv%3D1.0.0.14";
  ASSERT_EQ(address.rfind(head, 0), 0u) << address;
  // The address has to be longer than both parts together. That proves the ticket is not empty and
  // keeps the subtraction below from wrapping around.
  ASSERT_GT(address.size(), head.size() + tail.size());
  ASSERT_EQ(address.substr(address.size() - tail.size()), tail);
  std::string ticket = address.substr(head.size(), address.size() - head.size() - tail.size());

  auto refreshes = platform_->requests_to("/api/auth/refresh");
  auto tickets = platform_->requests_to("/api/sso/ticket");
  ASSERT_EQ(refreshes.size(), 1u);
  ASSERT_EQ(tickets.size(), 1u);
  // The body is compared as text, so it must hold the refresh token and nothing else. The token
  // travels only there, not in an authorization header.
  EXPECT_EQ(refreshes[0]["body"], (json{{"refreshToken", kRefresh}}.dump()));
  EXPECT_FALSE(refreshes[0]["headers"].contains("authorization"));
  EXPECT_EQ(refreshes[0]["headers"]["user-agent"], "RavloDesktop-Signin/0.1.0");

  // The rotated refresh token is stored, and the ticket is one the platform will honour once.
  auto record = signin_shell_test::stored_record();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->user_id, "u_test");
  EXPECT_NE(record->refresh_token, kRefresh);
  EXPECT_GT(record->updated_at, kStored.updated_at);
  auto client = shared_signin::signin_http_client(platform_->endpoint());
  // Redeeming the ticket here also proves that the hand-off did not use it up itself.
  auto redeemed = shared_signin::redeem_ticket(client, ticket);
  ASSERT_TRUE(redeemed.ok());
  EXPECT_EQ(redeemed.value().user_id, "u_test");

  // SetUp() stored 0, so this value can only come from the marker file, read without its line end.
  EXPECT_EQ(shell::last_seen_signout.load(), 1700000000123);
  // The hand-off has to give the lock back, which removes its file.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "device.lock"));
}

// The origin, with its port, is dropped, while the query and the fragment stay. An escape already
// present is encoded again, so %C3 turns into %25C3, and an address without a path gives "/".
TEST_F(HandoffTest, NextIsThePathOfTheStartAddress) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://app.ravlo.io:8443/app/velquin/x?y=%C3%A9#top", "%2Fapp%2Fvelquin%2Fx%3Fy%3D%25C3%25A9%23top"},
      {"https://app.ravlo.io", "%2F"},
  };
  for (const auto& [start, next] : cases) {
    SCOPED_TRACE(start);
    // The round before rotated the stored token, so the known record and the platform's default
    // state are both put back.
    signin_shell_test::store_record(kStored);
    reset({});
    auto [address, log] = handoff(start);
    ASSERT_EQ(log, "[ravlo-signin] start: shared session \u2192 ticket hand-off\n");
    // The 6 is the length of "&next=". For "%2F" the last 3 + 6 = 9 characters are compared,
    // "&next=%2F".
    EXPECT_EQ(address.substr(address.size() - next.size() - 6), "&next=" + next);
  }
}

// What must be in the keyring afterwards depends on how far the hand-off came. A refusal deletes
// the record, a failed refresh leaves it alone, and a ticket failure after a good refresh leaves
// the rotated token, because the new one was stored before the ticket was asked for.
struct FailureCase {
  const char* name;
  json faults;
  // The word in brackets at the end of the log line.
  std::string failure;
  enum { Unchanged, Deleted, Rotated } record;
};

TEST_F(HandoffTest, EveryFailureFallsBackToTheStartAddress) {
  // Only 401 and 403 count as a refusal; other statuses, broken replies and dropped connections
  // are "offline" and must not cost the user the record. The ten-character refresh token arrives
  // in a well-formed reply but cannot be stored, hence "no-vault" with the old record still in
  // place.
  const std::vector<FailureCase> cases = {
      {"refresh refused", {{"POST /api/auth/refresh", {{"status", 401}}}}, "refused", FailureCase::Deleted},
      {"refresh forbidden", {{"POST /api/auth/refresh", {{"status", 403}}}}, "refused", FailureCase::Deleted},
      {"refresh fails", {{"POST /api/auth/refresh", {{"status", 500}}}}, "offline", FailureCase::Unchanged},
      {"refresh reply not JSON", {{"POST /api/auth/refresh", reply(200, "<html>")}}, "offline",
       FailureCase::Unchanged},
      {"refresh reply without token", {{"POST /api/auth/refresh", reply(200, R"({"refreshToken":"abcdefghijklmnopq"})")}},
       "offline", FailureCase::Unchanged},
      {"refresh token not a string",
       {{"POST /api/auth/refresh", reply(200, R"({"token":"a","refreshToken":12345678901234567890})")}}, "offline",
       FailureCase::Unchanged},
      {"refresh connection dropped", {{"POST /api/auth/refresh", {{"reset", true}}}}, "offline",
       FailureCase::Unchanged},
      {"rotated refresh token too short",
       {{"POST /api/auth/refresh", reply(200, R"({"token":"a","refreshToken":"0123456789"})")}}, "no-vault",
       FailureCase::Unchanged},
      {"ticket forbidden", {{"POST /api/sso/ticket", {{"status", 403}}}}, "refused", FailureCase::Deleted},
      {"ticket fails", {{"POST /api/sso/ticket", {{"status", 502}}}}, "offline", FailureCase::Rotated},
      {"ticket too short", {{"POST /api/sso/ticket", reply(200, R"({"ticket":"short"})")}}, "offline",
       FailureCase::Rotated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before may have deleted or rotated the record, so each one starts from the known
    // record again.
    signin_shell_test::store_record(kStored);
    reset(c.faults);
    auto [address, log] = handoff(kPanel);
    EXPECT_EQ(address, kPanel);
    EXPECT_EQ(log, "[ravlo-signin] start: own sign-in (" + c.failure + ")\n");
    auto record = signin_shell_test::stored_record();
    switch (c.record) {
      // An empty result is not equal to kStored either, so this also fails when the record is
      // gone.
      case FailureCase::Unchanged: EXPECT_EQ(record, kStored); break;
      case FailureCase::Deleted: EXPECT_FALSE(record); break;
      case FailureCase::Rotated:
        // The new token is not known beforehand, so the test only asks that a record exists and
        // its token differs.
        ASSERT_TRUE(record);
        EXPECT_NE(record->refresh_token, kRefresh);
        break;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "device.lock"));
  }
}

TEST_F(HandoffTest, NoRecordAsksThePlatformNothing) {
  signin_shell_test::delete_record();
  auto [address, log] = handoff(kPanel);
  EXPECT_EQ(address, kPanel);
  EXPECT_EQ(log, "[ravlo-signin] start: own sign-in (no-record)\n");
  // SetUp() has set the mark, so an empty list means that the hand-off sent no request at all.
  EXPECT_TRUE(platform_->requests().empty());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "device.lock"));
}

TEST_F(HandoffTest, UnreachablePlatformIsOffline) {
  auto [address, log] = handoff(kPanel, signin_test::closed_endpoint());
  EXPECT_EQ(address, kPanel);
  EXPECT_EQ(log, "[ravlo-signin] start: own sign-in (offline)\n");
  // A platform that gave no answer has refused nothing, so the record has to survive.
  EXPECT_EQ(signin_shell_test::stored_record(), kStored);
}

TEST_F(HandoffTest, ALockHeldElsewhereIsBusyAfterThreeSeconds) {
  // The holder keeps the lock until the end of the test, and it is destroyed before the fixture
  // removes the directory.
  signin_shell_test::LockHolder other(dir_.path());
  ASSERT_TRUE(other.holding());
  auto started = std::chrono::steady_clock::now();
  auto [address, log] = handoff(kPanel);
  auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(address, kPanel);
  EXPECT_EQ(log, "[ravlo-signin] start: own sign-in (busy)\n");
  // Only the lower bound is checked, so a slow machine cannot fail the test. The steady clock does
  // not follow changes of the system time.
  EXPECT_GE(waited, std::chrono::seconds(3));
  EXPECT_TRUE(platform_->requests().empty());
  EXPECT_EQ(signin_shell_test::stored_record(), kStored);
}

TEST_F(HandoffTest, SwitchedOffTouchesNothing) {
  // Blanks and a line end around the 0 still switch the sign-in off.
  for (const char* off : {"0", " 0\n"}) {
    SCOPED_TRACE(off);
    {
      std::ofstream marker(dir_.path() / "signed-out-at");
      marker << "99\n";
    }
    ::setenv("RAVLO_SHARED_SIGNIN", off, 1);
    ::setenv("RAVLO_SIGNIN_DIR", dir_.path().c_str(), 1);
    StderrCapture log;
    // This entry point takes no context, so the folder is passed through the environment. The
    // marker in it holds 99, and last_seen_signout staying at 0 shows that the marker was not
    // taken over.
    std::string address = shell::startup_handoff(kPanel);
    EXPECT_EQ(log.finish(), "[ravlo-signin] start: off\n");
    ::unsetenv("RAVLO_SHARED_SIGNIN");
    ::unsetenv("RAVLO_SIGNIN_DIR");
    EXPECT_EQ(address, kPanel);
    EXPECT_EQ(shell::last_seen_signout.load(), 0);
    EXPECT_EQ(signin_shell_test::stored_record(), kStored);
  }
}

}  // namespace
