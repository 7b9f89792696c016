// How replies are classified and what the calls require of them; the request bodies.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "shared_signin/net.h"
#include "shared_signin/signout.h"

namespace shared_signin {
namespace {

using json = nlohmann::json;

struct ReplyCase {
  const char* name;
  HttpReply reply;
  std::optional<NetErrorKind> error;  // nullopt: a JSON value
};

TEST(ReadJsonReply, ClassifiesStatusAndBody) {
  const ReplyCase cases[] = {
      {"200 object", {200, true, R"({"a":1})"}, std::nullopt},
      {"204 with a JSON number", {204, true, " 7 "}, std::nullopt},
      {"299 array", {299, true, "[]"}, std::nullopt},
      {"200 string", {200, true, R"("x")"}, std::nullopt},
      {"200 empty body", {200, true, ""}, NetErrorKind::BadReply},
      {"200 plain text", {200, true, "ok"}, NetErrorKind::BadReply},
      {"200 HTML", {200, true, "<html></html>"}, NetErrorKind::BadReply},
      {"200 JSON and more", {200, true, R"({"a":1} x)"}, NetErrorKind::BadReply},
      {"200 not UTF-8", {200, true, "\"\xff\""}, NetErrorKind::BadReply},
      {"200 body cut short", {200, false, R"({"a":1})"}, NetErrorKind::BadReply},
      {"401", {401, true, R"({"a":1})"}, NetErrorKind::Refused},
      {"403 with a body that never came", {403, false, ""}, NetErrorKind::Refused},
      {"500", {500, true, R"({"a":1})"}, NetErrorKind::Unavailable},
      {"404", {404, true, ""}, NetErrorKind::Unavailable},
      {"302 not followed", {302, true, ""}, NetErrorKind::Unavailable},
      {"199", {199, true, "{}"}, NetErrorKind::Unavailable},
      {"300", {300, true, "{}"}, NetErrorKind::Unavailable},
      {"400", {400, true, "{}"}, NetErrorKind::Unavailable},
  };
  for (const auto& c : cases) {
    auto r = read_json_reply(c.reply);
    if (c.error) {
      ASSERT_FALSE(r.ok()) << c.name;
      EXPECT_EQ(r.error(), *c.error) << c.name;
    } else {
      EXPECT_TRUE(r.ok()) << c.name;
    }
  }
  EXPECT_EQ(read_json_reply({200, true, R"({"a":[1,2]})"}).value(), json::parse(R"({"a":[1,2]})"));
}

TEST(TicketFromReply, NeedsAStringOfSixteenBytes) {
  const std::pair<const char*, bool> cases[] = {
      {R"({"ticket":"0123456789abcdef"})", true},
      {R"({"ticket":"0123456789abcdef0123","other":1})", true},
      {R"({"ticket":"0123456789abcde"})", false},
      {R"({"ticket":"abc"})", false},
      {R"({"ticket":1234567890123456789})", false},
      {R"({"ticket":null})", false},
      {R"({"Ticket":"0123456789abcdef"})", false},
      {R"(["0123456789abcdef"])", false},
      {R"("0123456789abcdef")", false},
  };
  for (const auto& [text, ok] : cases) {
    auto r = ticket_from_reply(json::parse(text));
    EXPECT_EQ(r.ok(), ok) << text;
    if (!ok) {
      EXPECT_EQ(r.error(), NetErrorKind::BadReply) << text;
    }
  }
  EXPECT_EQ(ticket_from_reply(json::parse(R"({"ticket":"0123456789abcdef"})")).value(), "0123456789abcdef");
}

TEST(SessionGrantFromReply, RequiredFields) {
  const std::pair<const char*, bool> cases[] = {
      {R"({"user":{"id":"u1"},"token":"a","refreshToken":"r"})", true},
      {R"({"user":{"id":"u1","name":"x"},"token":"","refreshToken":"","more":[]})", true},
      {R"({"user":{"id":""},"token":"a","refreshToken":"r"})", false},
      {R"({"user":{"id":7},"token":"a","refreshToken":"r"})", false},
      {R"({"user":{},"token":"a","refreshToken":"r"})", false},
      {R"({"user":"u1","token":"a","refreshToken":"r"})", false},
      {R"({"token":"a","refreshToken":"r"})", false},
      {R"({"user":{"id":"u1"},"refreshToken":"r"})", false},
      {R"({"user":{"id":"u1"},"token":1,"refreshToken":"r"})", false},
      {R"({"user":{"id":"u1"},"token":"a"})", false},
      {R"({"user":{"id":"u1"},"token":"a","refreshToken":null})", false},
      {R"([{"user":{"id":"u1"},"token":"a","refreshToken":"r"}])", false},
  };
  for (const auto& [text, ok] : cases) {
    auto r = session_grant_from_reply(json::parse(text));
    EXPECT_EQ(r.ok(), ok) << text;
    if (!ok) {
      EXPECT_EQ(r.error(), NetErrorKind::BadReply) << text;
    }
  }
  auto g = session_grant_from_reply(json::parse(R"({"user":{"id":"u1"},"token":"at","refreshToken":"rt"})"));
  ASSERT_TRUE(g.ok());
  EXPECT_EQ(g.value().user_id, "u1");
  EXPECT_EQ(g.value().access_token, "at");
  EXPECT_EQ(g.value().refresh_token, "rt");
}

TEST(RefreshGrantFromReply, RequiredFields) {
  EXPECT_TRUE(refresh_grant_from_reply(json::parse(R"({"token":"","refreshToken":""})")).ok());
  EXPECT_FALSE(refresh_grant_from_reply(json::parse(R"({"token":"a"})")).ok());
  EXPECT_FALSE(refresh_grant_from_reply(json::parse(R"({"refreshToken":"a"})")).ok());
  EXPECT_FALSE(refresh_grant_from_reply(json::parse(R"({"token":1,"refreshToken":"a"})")).ok());
  auto g = refresh_grant_from_reply(json::parse(R"({"token":"at","refreshToken":"rt"})"));
  ASSERT_TRUE(g.ok());
  EXPECT_EQ(g.value().access_token, "at");
  EXPECT_EQ(g.value().refresh_token, "rt");
}

TEST(RequestBodies, CompactWithKeysInByteOrder) {
  EXPECT_EQ(ticket_request_body(), R"({"panel":"zefa-desktop"})");
  EXPECT_EQ(client_session_request_body("T-1 \"x\""), R"({"ticket":"T-1 \"x\""})");
  EXPECT_EQ(client_session_request_body(""), R"({"ticket":""})");
  EXPECT_EQ(refresh_request_body("abc/+="), R"({"refreshToken":"abc/+="})");
  EXPECT_EQ(logout_request_body("r-1"), R"({"everywhere":true,"refreshToken":"r-1"})");
  // Text that is not UTF-8 never makes the writer fail.
  EXPECT_FALSE(client_session_request_body("\xff").empty());
}

TEST(HttpSettings, FixedValues) {
  auto s = signin_http_settings();
  EXPECT_EQ(s.user_agent, "RavloDesktop-Signin/0.1.0");
  EXPECT_EQ(s.connect_timeout, std::chrono::seconds(4));
  EXPECT_EQ(s.request_timeout, std::chrono::seconds(8));
  auto f = fallback_http_settings();
  EXPECT_TRUE(f.user_agent.empty());
  EXPECT_EQ(f.connect_timeout.count(), 0);
  EXPECT_EQ(f.request_timeout, std::chrono::seconds(30));
  EXPECT_EQ(platform_endpoint().origin, "https://app.ravlo.io");
}

TEST(ErrorCodes, KindsAndTheirTexts) {
  EXPECT_EQ(net_error_code(NetErrorKind::Refused), "refused");
  EXPECT_EQ(net_error_code(NetErrorKind::Unavailable), "unavailable");
  EXPECT_EQ(net_error_code(NetErrorKind::BadReply), "bad-reply");
  EXPECT_EQ(signin_error_from(NetErrorKind::Refused), SigninError::refused());
  EXPECT_EQ(signin_error_from(NetErrorKind::Unavailable), SigninError::text("unavailable"));
  EXPECT_EQ(signin_error_from(NetErrorKind::BadReply), SigninError::text("bad-reply"));
  EXPECT_EQ(SigninError::busy().message(), "busy");
  EXPECT_EQ(SigninError::refused().message(), "refused");
  EXPECT_EQ(SigninError::no_vault().message(), "no-vault");
  EXPECT_EQ(SigninError::text("bad-ticket").message(), "bad-ticket");
}

}  // namespace
}  // namespace shared_signin
