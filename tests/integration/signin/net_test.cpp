// The sign-in HTTPS calls against the fake platform over TLS on loopback.
#include <gtest/gtest.h>

#include <chrono>

#include "shared_signin/net.h"
#include "support.h"

namespace shared_signin {
namespace {

using json = nlohmann::json;

// Drives the sign-in HTTP functions against a fake platform that records each request and can be
// told to give a chosen reply. A test makes a client, calls one of the functions, and then checks
// both the returned result and what the platform recorded. Results fall into success or one of
// three kinds of error: Refused when the platform says no, Unavailable when no usable answer came,
// and BadReply when a 2xx answer cannot be used. The two tokens below are ones the fake platform
// accepts at the start of a test.
constexpr char kAccess[] = "sekrit-access-0000000000000001";
constexpr char kRefresh[] = "sekrit-refresh-000000000000001";

// PlatformTest supplies platform_, the fake server. Its record of requests is what lets these
// tests prove that something was not sent.
class NetTest : public signin_test::PlatformTest {
 protected:
  SigninHttpClient client() { return signin_http_client(platform_->endpoint()); }
  // Short time-outs, so that stalls can be tried without waiting the real ones out.
  SigninHttpClient quick_client() {
    auto c = build_signin_http_client(platform_->endpoint(), {SIGNIN_USER_AGENT, std::chrono::seconds(1),
                                                              std::chrono::seconds(2)});
    // EXPECT is used because ASSERT cannot return from a function with a result. After a failure
    // here the code still goes on to value().
    EXPECT_TRUE(c.ok());
    return std::move(c.value());
  }
};

TEST_F(NetTest, MintTicketSendsTheExactRequest) {
  auto c = client();
  auto ticket = mint_ticket(c, kAccess);
  // The streamed text is evaluated only when the assertion fails, so error() is not called on a
  // successful result.
  ASSERT_TRUE(ticket.ok()) << net_error_code(ticket.error());
  // Searching backwards from position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(ticket.value().rfind("ticket-", 0), 0u);

  auto sent = platform_->requests_to("/api/sso/ticket");
  // This has to be an ASSERT: going on with an empty list would make sent[0] invalid.
  ASSERT_EQ(sent.size(), 1u);
  const json& r = sent[0];
  EXPECT_EQ(r["method"], "POST");
  EXPECT_EQ(r["host"], "app.ravlo.io");
  // The body is compared as text, not as parsed JSON, so a change in spacing or key order also
  // fails the test.
  EXPECT_EQ(r["body"], R"({"panel":"zefa-desktop"})");
  EXPECT_EQ(r["headers"]["authorization"], std::string("Bearer ") + kAccess);
  EXPECT_EQ(r["headers"]["content-type"], "application/json");
  EXPECT_EQ(r["headers"]["user-agent"], "RavloDesktop-Signin/0.1.0");
}

TEST_F(NetTest, RedeemTicketGivesTheGrantOnce) {
  auto c = client();
  auto ticket = mint_ticket(c, kAccess);
  ASSERT_TRUE(ticket.ok());
  auto grant = redeem_ticket(c, ticket.value());
  ASSERT_TRUE(grant.ok()) << net_error_code(grant.error());
  EXPECT_EQ(grant.value().user_id, "u_test");
  EXPECT_FALSE(grant.value().access_token.empty());
  EXPECT_FALSE(grant.value().refresh_token.empty());

  auto sent = platform_->requests_to("/api/sso/client-session");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["body"], R"({"ticket":")" + ticket.value() + R"("})");
  // The ticket in the body is the sole credential of this call; the access token must not travel
  // with it.
  EXPECT_FALSE(sent[0]["headers"].contains("authorization"));
  EXPECT_EQ(sent[0]["headers"]["content-type"], "application/json");

  // The platform takes a ticket only once.
  auto again = redeem_ticket(c, ticket.value());
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), NetErrorKind::Refused);
}

TEST_F(NetTest, RefreshRotatesAndLogoutEndsEverything) {
  auto c = client();
  auto grant = refresh_session(c, kRefresh);
  ASSERT_TRUE(grant.ok()) << net_error_code(grant.error());
  // The platform hands out a new refresh token with every refresh, so a caller has to keep the new
  // one; the old one is refused below.
  EXPECT_NE(grant.value().refresh_token, kRefresh);
  auto sent = platform_->requests_to("/api/auth/refresh");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["body"], std::string(R"({"refreshToken":")") + kRefresh + R"("})");

  auto reused = refresh_session(c, kRefresh);
  ASSERT_FALSE(reused.ok());
  EXPECT_EQ(reused.error(), NetErrorKind::Refused);

  // The logout has to use the rotated token, as kRefresh has already been spent by the first
  // refresh.
  send_logout(c, grant.value().refresh_token);
  auto logout = platform_->requests_to("/api/auth/logout");
  ASSERT_EQ(logout.size(), 1u);
  EXPECT_EQ(logout[0]["body"], R"({"everywhere":true,"refreshToken":")" + grant.value().refresh_token + R"("})");
  EXPECT_EQ(logout[0]["headers"]["user-agent"], "RavloDesktop-Signin/0.1.0");
  // Trying the same token again shows that the logout took effect on the platform, since
  // send_logout's outcome is not looked at here.
  auto after = refresh_session(c, grant.value().refresh_token);
  ASSERT_FALSE(after.ok());
  EXPECT_EQ(after.error(), NetErrorKind::Refused);
}

TEST_F(NetTest, AnUnknownAccessTokenIsRefused) {
  auto c = client();
  // This token is well formed as a header value, so it is sent and the platform itself turns it
  // down. Compare the next test, where nothing leaves the client.
  auto ticket = mint_ticket(c, "sekrit-not-a-token");
  ASSERT_FALSE(ticket.ok());
  EXPECT_EQ(ticket.error(), NetErrorKind::Refused);
}

TEST_F(NetTest, ABearerThatWouldBreakTheHeaderIsNeverSent) {
  auto c = client();
  // The explicit length of 3 keeps the zero byte in the string; without it the text would end
  // after "a" and be a legal header value. "\x7f" is the DEL control character.
  const std::string bad_bearers[] = {"sekrit\r\nX-Injected: 1", "sekrit\n", std::string("a\0b", 3), "\x7f"};
  for (const std::string& bad : bad_bearers) {
    auto ticket = mint_ticket(c, bad);
    ASSERT_FALSE(ticket.ok());
    // The kind is Unavailable and not Refused, because the platform never saw the request.
    EXPECT_EQ(ticket.error(), NetErrorKind::Unavailable);
  }
  EXPECT_TRUE(platform_->requests_to("/api/sso/ticket").empty());
}

// One row of a reply table: a label for failure messages, the reply that the platform is told to
// give, and the expected error. An empty error means that the call has to succeed.
struct FaultCase {
  const char* name;
  json fault;
  std::optional<NetErrorKind> error;
};

TEST_F(NetTest, MintTicketClassifiesEveryKindOfReply) {
  // The 403 and 500 rows carry a ticket that would pass with status 200, which shows that the
  // status is judged before the body. The rows with 15 and 16 characters mark the shortest
  // accepted length, and the row with a 16-digit number shows that a ticket has to be a JSON
  // string.
  const FaultCase cases[] = {
      {"401", {{"status", 401}, {"body", "{}"}}, NetErrorKind::Refused},
      {"403", {{"status", 403}, {"body", R"({"ticket":"0123456789abcdef"})"}}, NetErrorKind::Refused},
      {"500", {{"status", 500}, {"body", R"({"ticket":"0123456789abcdef"})"}}, NetErrorKind::Unavailable},
      {"404", {{"status", 404}}, NetErrorKind::Unavailable},
      {"302 is not followed", {{"status", 302}, {"headers", {{"Location", "/api/sso/ticket2"}}}},
       NetErrorKind::Unavailable},
      {"200 plain text", {{"status", 200}, {"body", "ok"}}, NetErrorKind::BadReply},
      {"200 empty", {{"status", 200}, {"body", ""}}, NetErrorKind::BadReply},
      {"200 ticket of 3", {{"status", 200}, {"body", R"({"ticket":"abc"})"}}, NetErrorKind::BadReply},
      {"200 ticket of 15", {{"status", 200}, {"body", R"({"ticket":"0123456789abcde"})"}}, NetErrorKind::BadReply},
      {"200 ticket as a number", {{"status", 200}, {"body", R"({"ticket":1234567890123456})"}},
       NetErrorKind::BadReply},
      {"200 no ticket", {{"status", 200}, {"body", R"({"tickets":"0123456789abcdef"})"}}, NetErrorKind::BadReply},
      {"200 ticket of 16", {{"status", 200}, {"body", R"({"ticket":"0123456789abcdef"})"}}, std::nullopt},
      {"connection reset", {{"reset", true}}, NetErrorKind::Unavailable},
      {"hang-up without an answer", {{"stall", 0}}, NetErrorKind::Unavailable},
  };
  auto c = client();
  for (const auto& tc : cases) {
    platform_->fault("/api/sso/ticket", tc.fault);
    auto ticket = mint_ticket(c, kAccess);
    if (tc.error) {
      ASSERT_FALSE(ticket.ok()) << tc.name;
      EXPECT_EQ(ticket.error(), *tc.error) << tc.name;
    } else {
      ASSERT_TRUE(ticket.ok()) << tc.name << ": " << net_error_code(ticket.error());
      EXPECT_EQ(ticket.value(), "0123456789abcdef");
    }
  }
  // Every case went out exactly once: nothing was retried and the redirect was not followed.
  EXPECT_EQ(platform_->requests_to("/api/sso/ticket").size(), std::size(cases));
  // A followed redirect would have shown up at this second path, which is used by no other row.
  EXPECT_TRUE(platform_->requests_to("/api/sso/ticket2").empty());
}

TEST_F(NetTest, RedeemTicketRequiresItsFields) {
  // The user id has to be a non-empty string and the refresh token has to be present, but an empty
  // access token is accepted and handed on as it is. A caller therefore cannot take a successful
  // grant as proof of a usable access token.
  const FaultCase cases[] = {
      {"id as a number", {{"status", 200}, {"body", R"({"user":{"id":5},"token":"a","refreshToken":"r"})"}},
       NetErrorKind::BadReply},
      {"empty id", {{"status", 200}, {"body", R"({"user":{"id":""},"token":"a","refreshToken":"r"})"}},
       NetErrorKind::BadReply},
      {"no refresh token", {{"status", 200}, {"body", R"({"user":{"id":"u"},"token":"a"})"}}, NetErrorKind::BadReply},
      {"not an object", {{"status", 200}, {"body", R"(["u"])"}}, NetErrorKind::BadReply},
      {"empty access token", {{"status", 200}, {"body", R"({"user":{"id":"u"},"token":"","refreshToken":"r"})"}},
       std::nullopt},
      {"403", {{"status", 403}}, NetErrorKind::Refused},
      {"503", {{"status", 503}}, NetErrorKind::Unavailable},
  };
  auto c = client();
  for (const auto& tc : cases) {
    platform_->fault("/api/sso/client-session", tc.fault);
    // The ticket's value does not matter here, since the reply is fixed by the row and not by the
    // platform's own records.
    auto grant = redeem_ticket(c, "ticket-0123456789abcdef");
    if (tc.error) {
      ASSERT_FALSE(grant.ok()) << tc.name;
      EXPECT_EQ(grant.error(), *tc.error) << tc.name;
    } else {
      ASSERT_TRUE(grant.ok()) << tc.name;
      EXPECT_EQ(grant.value().user_id, "u");
      EXPECT_EQ(grant.value().access_token, "");
      EXPECT_EQ(grant.value().refresh_token, "r");
    }
  }
}

TEST_F(NetTest, StallsEndAtTheTimeOut) {
  auto c = quick_client();
  using clock = std::chrono::steady_clock;

  // No answer at all: the request could not be completed.
  platform_->fault("/api/sso/ticket", {{"stall", 10}});
  auto start = clock::now();
  auto silent = mint_ticket(c, kAccess);
  auto waited = clock::now() - start;
  ASSERT_FALSE(silent.ok());
  EXPECT_EQ(silent.error(), NetErrorKind::Unavailable);
  // The limit lies well above the client's 1 s and 2 s time-outs but below the stall of 10, so a
  // slow machine still passes while a client that waits out the stall does not.
  EXPECT_LT(waited, std::chrono::seconds(8)) << "the whole-request time-out was not applied";

  // A 2xx whose body never arrives whole is a reply that cannot be read.
  platform_->fault("/api/sso/ticket",
                   {{"status", 200}, {"headers", {{"Content-Length", "100"}}}, {"body", R"({"ticket":"0123)"}});
  start = clock::now();
  // The header promises 100 bytes but the body has 15. Since the status 200 has arrived, the error
  // is BadReply, whereas the silent case above gave Unavailable.
  auto cut = mint_ticket(c, kAccess);
  waited = clock::now() - start;
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error(), NetErrorKind::BadReply);
  EXPECT_LT(waited, std::chrono::seconds(8));
}

TEST_F(NetTest, NoOneListeningIsUnavailable) {
  // The fixture's platform is running but is not used; the client is pointed at an endpoint where
  // connections fail.
  auto c = signin_http_client(signin_test::closed_endpoint());
  auto ticket = mint_ticket(c, kAccess);
  ASSERT_FALSE(ticket.ok());
  EXPECT_EQ(ticket.error(), NetErrorKind::Unavailable);
}

TEST_F(NetTest, AnUntrustedCertificateIsUnavailable) {
  // The system's certificate store does not hold the test CA.
  auto ep = platform_->endpoint();
  // ep is a copy, so the fixture's own endpoint keeps its CA file.
  ep.ca_file.clear();
  auto c = signin_http_client(ep);
  auto ticket = mint_ticket(c, kAccess);
  ASSERT_FALSE(ticket.ok());
  EXPECT_EQ(ticket.error(), NetErrorKind::Unavailable);
  // The connection fails while the certificate is checked, before any request is written, so the
  // access token is not disclosed to the unverified server.
  EXPECT_TRUE(platform_->requests_to("/api/sso/ticket").empty());
}

TEST_F(NetTest, OnlyHttpsIsSpoken) {
  auto ep = platform_->endpoint();
  // The port is the one the platform listens on, so the failure cannot come from a missing
  // listener.
  ep.origin = "http://app.ravlo.io:" + std::to_string(platform_->port());
  auto c = signin_http_client(ep);
  auto ticket = mint_ticket(c, kAccess);
  ASSERT_FALSE(ticket.ok());
  EXPECT_EQ(ticket.error(), NetErrorKind::Unavailable);
}

}  // namespace
}  // namespace shared_signin
