// Publishing a sign-in (mint from an access token, adopt from a ticket) against the fake platform
// over TLS on loopback and a real keyring.
#include <gtest/gtest.h>

#include "fixture.h"
#include "shared_signin/device_lock.h"
#include "shared_signin/marker.h"
#include "shared_signin/net.h"
#include "signin/jobs.h"
#include "support.h"

namespace {

using json = nlohmann::json;
using shared_signin::SharedRecord;
using signin_shell_test::StderrCapture;

// The fake platform accepts this access token in its default state, so minting with it succeeds
// unless a fault is set.
constexpr char kAccess[] = "sekrit-access-0000000000000001";
// What another shell published before; a failed job must leave it as it is.
const SharedRecord kEarlier{1, "u_earlier", "earlier-refresh-token-0001", 1700000000000};

// A complete, successful client-session reply with a chosen refresh token. It gets a job past the
// HTTP checks, so that the token itself is what fails. The inner JSON is dumped to a string
// because the fault takes its body as text.
json grant_with_refresh(const std::string& refresh) {
  return {{"status", 200},
          {"headers", {{"Content-Type", "application/json"}}},
          {"body", json{{"user", {{"id", "u_test"}}}, {"token", "sekrit-access-x"}, {"refreshToken", refresh}}.dump()}};
}

// Each test starts with a record of another user, u_earlier. A successful job has to replace it
// with u_test, and a failed one has to leave it alone.
class JobsTest : public signin_test::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    if (HasFatalFailure()) return;
    signin_shell_test::store_record(kEarlier);
  }

  shared_signin::SigninContext context() {
    return {shared_signin::vault_target(), dir_.path(), shared_signin::LOCK_WAIT,
            shared_signin::signin_http_client(platform_->endpoint())};
  }

  // Mints a ticket straight from the platform, without the job code. The mark afterwards hides
  // this request, so a test can still claim that adopting asks for no ticket.
  std::string fresh_ticket() {
    auto client = shared_signin::signin_http_client(platform_->endpoint());
    auto ticket = shared_signin::mint_ticket(client, kAccess);
    EXPECT_TRUE(ticket.ok());
    platform_->mark();
    // A failed mint has already been reported above, and the caller then gets an empty ticket.
    return ticket ? ticket.value() : std::string();
  }
};

TEST_F(JobsTest, MintStoresTheGrantedRecordUnderTheLock) {
  auto ctx = context();
  StderrCapture log;
  // Minting takes two steps: the access token buys a ticket, and the ticket buys a client session
  // with its own refresh token. The request counts below check that each step runs once.
  auto result = shell::mint_with(ctx, kAccess);
  EXPECT_EQ(log.finish(), "[ravlo-signin] mint: shared record written\n");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(result.value());

  auto tickets = platform_->requests_to("/api/sso/ticket");
  auto sessions = platform_->requests_to("/api/sso/client-session");
  ASSERT_EQ(tickets.size(), 1u);
  ASSERT_EQ(sessions.size(), 1u);
  // The access token goes out as a bearer header of the ticket request.
  EXPECT_EQ(tickets[0]["headers"]["authorization"], std::string("Bearer ") + kAccess);

  auto record = signin_shell_test::stored_record();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->user_id, "u_test");
  // The refresh token the platform granted, which it still honours; the access token is not kept.
  auto client = shared_signin::signin_http_client(platform_->endpoint());
  EXPECT_TRUE(shared_signin::refresh_session(client, record->refresh_token).ok());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "device.lock"));
  // Publishing is no sign-out: no marker.
  EXPECT_EQ(shared_signin::read_signed_out_at(dir_.path()), 0);
}

TEST_F(JobsTest, AdoptStoresTheRecordThatTheTicketGrants) {
  std::string ticket = fresh_ticket();
  auto ctx = context();
  StderrCapture log;
  auto result = shell::adopt_with(ctx, ticket);
  EXPECT_EQ(log.finish(), "[ravlo-signin] adopt: shared record written\n");
  ASSERT_TRUE(result.ok()) << result.error();
  // Adopting starts from a ticket it was given, so only the second step of minting is left.
  EXPECT_TRUE(platform_->requests_to("/api/sso/ticket").empty());
  auto sessions = platform_->requests_to("/api/sso/client-session");
  ASSERT_EQ(sessions.size(), 1u);
  // The ticket has to be sent unchanged and as the only member of the body.
  EXPECT_EQ(sessions[0]["body"], (json{{"ticket", ticket}}.dump()));
  auto record = signin_shell_test::stored_record();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->user_id, "u_test");
}

// One run of either job with the faults set for it. The request count shows how far the job came:
// 0 means the input was rejected locally. For minting, 1 means it stopped at the ticket and 2 that
// it reached the client session; for adopting, 1 is already the client session.
struct FailureCase {
  const char* name;
  bool adopt;
  std::string input;
  json faults;  // per route, as the fake platform takes them
  // Expected both in the log line and as the error of the result.
  std::string code;
  std::size_t requests;  // how many reached the platform
};

TEST_F(JobsTest, FailuresLeaveTheRecordAsItWas) {
  // Input of nothing but blanks is rejected before any request. A ticket of 15 characters is too
  // short and makes a "bad-reply". The two refresh tokens fail only when they are stored: one has
  // 10 characters, the other is long enough at 25 but contains blanks.
  const std::vector<FailureCase> cases = {
      {"blank access token", false, " \t\n ", json::object(), "bad-token", 0},
      {"blank ticket", true, "  ", json::object(), "bad-ticket", 0},
      {"unknown access token", false, "sekrit-access-unknown-0001", json::object(), "refused", 1},
      // Sent exactly as given, so the trailing blank makes it another token.
      {"access token with a trailing blank", false, std::string(kAccess) + " ", json::object(), "refused", 1},
      {"unknown ticket", true, "ticket-00000000000000000000", json::object(), "refused", 1},
      {"ticket route down", false, kAccess, {{"POST /api/sso/ticket", {{"status", 500}}}}, "unavailable", 1},
      {"ticket reply not JSON", false, kAccess, {{"POST /api/sso/ticket", {{"status", 200}, {"body", "ok"}}}},
       "bad-reply", 1},
      {"ticket too short", false, kAccess,
       {{"POST /api/sso/ticket", {{"status", 200}, {"body", R"({"ticket":"0123456789abcde"})"}}}}, "bad-reply", 1},
      {"session refused", false, kAccess, {{"POST /api/sso/client-session", {{"status", 403}}}}, "refused", 2},
      {"granted refresh token too short", false, kAccess,
       {{"POST /api/sso/client-session", grant_with_refresh("0123456789")}}, "no-vault", 2},
      {"granted refresh token outside the alphabet", false, kAccess,
       {{"POST /api/sso/client-session", grant_with_refresh("refresh token with blanks")}}, "no-vault", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The faults of the case before are replaced here, and the mark makes the count below start at
    // zero.
    platform_->control({{"signin", nullptr}, {"faults", c.faults}});
    platform_->mark();
    auto ctx = context();
    StderrCapture log;
    // The capture is already open, so the log line checked next is the job's own and the only one.
    auto result = c.adopt ? shell::adopt_with(ctx, c.input) : shell::mint_with(ctx, c.input);
    EXPECT_EQ(log.finish(), std::string("[ravlo-signin] ") + (c.adopt ? "adopt: " : "mint: ") + c.code + "\n");
    // This has to be fatal, because error() is read from the result next.
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.code);
    EXPECT_EQ(platform_->requests().size(), c.requests);
    // The record is not stored again between the cases, so a case that damaged it would fail here
    // at once.
    EXPECT_EQ(signin_shell_test::stored_record(), kEarlier);
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "device.lock"));
  }
}

// The refusal alone does not show which token was sent, so this test looks at the header that
// arrived. A job that trimmed its input would send the valid token instead.
TEST_F(JobsTest, TrailingBlankOfTheAccessTokenGoesOutUnchanged) {
  auto ctx = context();
  StderrCapture log;
  (void)shell::mint_with(ctx, std::string(kAccess) + " ");
  // Ends the capture; the expected failure line is dropped and stays out of the test output.
  log.finish();
  auto sent = platform_->requests_to("/api/sso/ticket");
  ASSERT_EQ(sent.size(), 1u);
  // The server keeps header values as they came, up to the line end.
  EXPECT_EQ(sent[0]["headers"]["authorization"], std::string("Bearer ") + kAccess + " ");
}

TEST_F(JobsTest, ALockHeldByAnotherProcessIsBusyAfterTheWait) {
  signin_shell_test::LockHolder other(dir_.path());
  ASSERT_TRUE(other.holding());
  // Both jobs run against the same held lock, one after the other.
  for (bool adopt : {false, true}) {
    auto ctx = context();
    // A short wait replaces LOCK_WAIT, so the test does not sit through the full time twice.
    ctx.lock_wait = std::chrono::milliseconds(300);
    StderrCapture log;
    auto started = std::chrono::steady_clock::now();
    // The invented ticket is good enough here, because the job gives up before it would send it.
    auto result = adopt ? shell::adopt_with(ctx, "ticket-00000000000000000000") : shell::mint_with(ctx, kAccess);
    auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(log.finish(), std::string("[ravlo-signin] ") + (adopt ? "adopt" : "mint") + ": busy\n");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "busy");
    EXPECT_GE(waited, std::chrono::milliseconds(300));
  }
  // No request may go out before the lock is held. A ticket is good for one use, so spending it
  // and then failing on the lock would lose it.
  EXPECT_TRUE(platform_->requests().empty());
  EXPECT_EQ(signin_shell_test::stored_record(), kEarlier);
  // The other holder's lock file is left alone.
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "device.lock"));
}

}  // namespace
