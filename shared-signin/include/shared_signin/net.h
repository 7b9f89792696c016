// The sign-in library's own blocking HTTPS client and the platform calls made with it.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shared_signin/result.h"

namespace shared_signin {

enum class NetErrorKind { Refused = 0, Unavailable = 1, BadReply = 2 };

// "refused", "unavailable", "bad-reply".
std::string_view net_error_code(NetErrorKind kind);

struct SigninHttpSettings {
  std::string user_agent;                       // empty: none sent
  std::chrono::milliseconds connect_timeout{0};  // 0: the HTTPS client's default
  std::chrono::milliseconds request_timeout{0};
};

inline constexpr char SIGNIN_USER_AGENT[] = "RavloDesktop-Signin/0.1.0";

// The user agent, a 4 s connect and an 8 s whole-request time-out.
SigninHttpSettings signin_http_settings();
// Used only when a client with the settings above cannot be built: defaults and 30 s in all.
SigninHttpSettings fallback_http_settings();

// Where the requests go and which certificates are trusted.
struct HttpEndpoint {
  std::string origin;                // "https://host[:port]", no trailing slash
  std::string ca_file;               // empty: the system certificate store
  std::vector<std::string> resolve;  // "host:port:address" pins, for tests on loopback
};

// The built-in platform origin with the system certificate store.
HttpEndpoint platform_endpoint();

// The part of a reply that the calls look at. A status outside 2xx never has its body read.
struct HttpReply {
  long status = 0;
  bool body_complete = false;  // the whole body arrived within the time-out
  std::string body;
};

class SigninHttpClient {
 public:
  SigninHttpClient(SigninHttpClient&&) noexcept;
  SigninHttpClient& operator=(SigninHttpClient&&) noexcept;
  ~SigninHttpClient();

  const std::string& origin() const;

  // POST origin + path with a JSON body. A bearer (also an empty one) goes into Authorization as
  // "Bearer " + bearer and is never written to any log or error text. No reply at all, or a bearer
  // that cannot stand in a header (control characters), gives Unavailable without sending.
  Result<HttpReply, NetErrorKind> post_json(std::string_view path, std::string_view json_body,
                                            std::optional<std::string_view> bearer = std::nullopt);

  struct Impl;

 private:
  friend Result<SigninHttpClient, std::string> build_signin_http_client(HttpEndpoint, SigninHttpSettings);
  explicit SigninHttpClient(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Builds a client, or tells why it cannot.
Result<SigninHttpClient, std::string> build_signin_http_client(HttpEndpoint endpoint, SigninHttpSettings settings);

// A new client with signin_http_settings(), falling back to fallback_http_settings();
// when neither can be built the process ends with one message.
SigninHttpClient signin_http_client();
SigninHttpClient signin_http_client(HttpEndpoint endpoint);

// 401/403: Refused; 2xx: the body as one JSON value, or BadReply; anything else: Unavailable.
Result<nlohmann::json, NetErrorKind> read_json_reply(const HttpReply& reply);

// "/api/sso/ticket": an access token for a one-time ticket of at least 16 bytes.
Result<std::string, NetErrorKind> mint_ticket(SigninHttpClient& client, std::string_view access_token);

struct SessionGrant {
  std::string user_id;
  std::string access_token;
  std::string refresh_token;
};

// "/api/sso/client-session": a ticket for the user id and a fresh pair of tokens.
Result<SessionGrant, NetErrorKind> redeem_ticket(SigninHttpClient& client, std::string_view ticket);

struct RefreshGrant {
  std::string access_token;   // reply key "token"
  std::string refresh_token;  // reply key "refreshToken"
};

// "/api/auth/refresh": a stored refresh token for a new access token and a rotated refresh token.
Result<RefreshGrant, NetErrorKind> refresh_session(SigninHttpClient& client, std::string_view refresh_token);

// "/api/auth/logout" with {"everywhere":true,"refreshToken":...}; the outcome is not looked at.
void send_logout(SigninHttpClient& client, std::string_view refresh_token);

// What each call requires of a decoded 2xx reply; BadReply when a field is missing or wrong.
Result<std::string, NetErrorKind> ticket_from_reply(const nlohmann::json& reply);
Result<SessionGrant, NetErrorKind> session_grant_from_reply(const nlohmann::json& reply);
Result<RefreshGrant, NetErrorKind> refresh_grant_from_reply(const nlohmann::json& reply);

// The request bodies, compact with keys in byte order.
std::string ticket_request_body();
std::string client_session_request_body(std::string_view ticket);
std::string refresh_request_body(std::string_view refresh_token);
std::string logout_request_body(std::string_view refresh_token);

}  // namespace shared_signin
