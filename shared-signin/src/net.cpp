// The sign-in library's HTTPS client on libcurl (OpenSSL, the system's certificate store unless an
// endpoint names its own CA file) and the platform calls made with it.
#include "shared_signin/net.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <build_values.h>

namespace shared_signin {
namespace {

using json = nlohmann::json;

// Frees the whole chain, so the owner must hold the head of the list.
struct CurlSlistFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistFree>;

// An empty input gives a null list, which still counts as success. libcurl copies each line, so
// the strings need not outlive the call.
Result<CurlSlist, std::string> make_slist(const std::vector<std::string>& lines) {
  curl_slist* list = nullptr;
  for (const std::string& line : lines) {
    curl_slist* grown = curl_slist_append(list, line.c_str());
    // A failed append leaves the old list untouched and still owned here, so it has to be freed
    // before returning.
    if (grown == nullptr) {
      curl_slist_free_all(list);
      return err(std::string("out of memory"));
    }
    list = grown;
  }
  return CurlSlist(list);
}

// Clients may be built on several threads, and libcurl's global set-up must not be run by each of
// them.
void global_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What one exchange brought back. Only a 2xx body is taken in; any other status ends the transfer
// as soon as its headers are through.
struct Exchange {
  CURL* curl = nullptr;
  // Set once the final header block has ended. It stays false if the connection, the TLS handshake
  // or the headers fail, which is how post_json tells "no answer" from "an answer with a cut
  // body".
  bool headers_done = false;
  long status = 0;
  std::string body;
};

bool is_2xx(long status) { return status >= 200 && status <= 299; }

// libcurl hands over one header line per call, and the blank line closes a block. Returning
// anything but the full byte count would abort the transfer.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* x = static_cast<Exchange*>(user);
  std::string_view line(data, size * count);
  if (line == "\r\n" || line == "\n") {
    long code = 0;
    curl_easy_getinfo(x->curl, CURLINFO_RESPONSE_CODE, &code);
    // An interim 1xx answer is followed by the real one.
    if (code >= 200) {
      x->status = code;
      x->headers_done = true;
    }
  }
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* x = static_cast<Exchange*>(user);
  // A count smaller than the one offered makes libcurl end the transfer with a write error. The
  // status is already stored in the Exchange by then, so post_json can still report it.
  if (!x->headers_done || !is_2xx(x->status)) return 0;  // stops the transfer
  x->body.append(data, size * count);
  return size * count;
}

// What a header value may hold; a CR or LF would let the value start a header of its own.
bool is_header_value(std::string_view value) {
  for (unsigned char c : value) {
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
  }
  return true;
}

// Bytes that are not valid UTF-8 become the replacement character; the default handler would throw
// instead.
std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// The pointer refers into the given object and is good only while that object lives unchanged.
// Null stands for both a missing key and a value that is no object, so callers need no type check
// first.
const json* member(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

const std::string* string_member(const json& object, const char* key) {
  const json* value = member(object, key);
  return value != nullptr && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

// The shared path of the calls that need an answer: send, then turn status and body into JSON or
// one error kind. The callers check the fields.
Result<json, NetErrorKind> post_and_read(SigninHttpClient& client, std::string_view path, const std::string& body,
                                         std::optional<std::string_view> bearer = std::nullopt) {
  auto reply = client.post_json(path, body, bearer);
  if (!reply) return err(reply.error());
  return read_json_reply(reply.value());
}

}  // namespace

std::string_view net_error_code(NetErrorKind kind) {
  switch (kind) {
    case NetErrorKind::Refused: return "refused";
    case NetErrorKind::Unavailable: return "unavailable";
    case NetErrorKind::BadReply: return "bad-reply";
  }
  // Reached only by a value outside the enumeration.
  return "unavailable";
}

SigninHttpSettings signin_http_settings() {
  return SigninHttpSettings{SIGNIN_USER_AGENT, std::chrono::seconds(4), std::chrono::seconds(8)};
}

// Sets as few options as it can: the empty user agent and the zero connect time-out make the
// builder skip both, which leaves libcurl's defaults in place. Only the 30 second limit on the
// whole request remains.
SigninHttpSettings fallback_http_settings() {
  return SigninHttpSettings{"", std::chrono::milliseconds(0), std::chrono::seconds(30)};
}

HttpEndpoint platform_endpoint() { return HttpEndpoint{build_values::platform_origin, "", {}}; }

// The handle keeps a bare pointer to the resolve list, so both live together here. The destructor
// body runs before the members are destroyed, so the handle is gone before its list is freed.
struct SigninHttpClient::Impl {
  CURL* curl = nullptr;
  std::string origin;
  CurlSlist resolve;

  ~Impl() {
    if (curl != nullptr) curl_easy_cleanup(curl);
  }
};

// The special members are defined here, where Impl is a complete type, as unique_ptr needs for
// deleting it. A moved-from client holds no Impl and must not be used for origin() or post_json().
SigninHttpClient::SigninHttpClient(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SigninHttpClient::SigninHttpClient(SigninHttpClient&&) noexcept = default;
SigninHttpClient& SigninHttpClient::operator=(SigninHttpClient&&) noexcept = default;
SigninHttpClient::~SigninHttpClient() = default;

const std::string& SigninHttpClient::origin() const { return impl_->origin; }

// Sets the options that stay the same for the life of the handle; post_json sets those of a single
// request. On an early return the Impl's destructor cleans up the handle.
Result<SigninHttpClient, std::string> build_signin_http_client(HttpEndpoint endpoint, SigninHttpSettings settings) {
  global_init_once();
  auto impl = std::make_unique<SigninHttpClient::Impl>();
  impl->curl = curl_easy_init();
  if (impl->curl == nullptr) return err(std::string("cannot start the HTTPS client"));
  impl->origin = std::move(endpoint.origin);
  CURL* c = impl->curl;

  // The first option that the client refuses names the failure.
  std::string failed;
  // After the first failure the remaining options are skipped, so the message names the first one
  // refused. The value goes through C varargs, so it must have the exact type libcurl expects,
  // hence 1L and the casts to long.
  auto set = [&](CURLoption option, auto value, const char* what) {
    if (failed.empty() && curl_easy_setopt(c, option, value) != CURLE_OK) failed = what;
  };
  set(CURLOPT_NOSIGNAL, 1L, "the signal setting");
  set(CURLOPT_PROTOCOLS_STR, "https", "the protocol setting");
  // libcurl sends a request again when a reused connection dies before the answer; a call must go
  // out once only, so every request gets a connection of its own.
  set(CURLOPT_FORBID_REUSE, 1L, "the connection setting");
  set(CURLOPT_HEADERFUNCTION, &on_header, "the header reader");
  set(CURLOPT_WRITEFUNCTION, &on_body, "the body reader");
  if (!settings.user_agent.empty()) set(CURLOPT_USERAGENT, settings.user_agent.c_str(), "the user agent");
  if (settings.connect_timeout.count() > 0) {
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_timeout.count()), "the connect time-out");
  }
  if (settings.request_timeout.count() > 0) {
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(settings.request_timeout.count()), "the request time-out");
  }
  if (!endpoint.ca_file.empty()) set(CURLOPT_CAINFO, endpoint.ca_file.c_str(), "the CA file");
  // libcurl does not copy this list, so it is moved into the Impl before its pointer is handed
  // over.
  if (!endpoint.resolve.empty()) {
    auto list = make_slist(endpoint.resolve);
    if (!list) return err(list.error());
    impl->resolve = std::move(list.value());
    set(CURLOPT_RESOLVE, impl->resolve.get(), "the address pins");
  }
  if (!failed.empty()) return err("the HTTPS client refused " + failed);
  return SigninHttpClient(std::move(impl));
}

// Tries the full settings, then the fallback ones, and ends the process if neither works, so
// callers always get a usable client. The first attempt copies the endpoint because the second may
// still need it.
SigninHttpClient signin_http_client(HttpEndpoint endpoint) {
  auto client = build_signin_http_client(endpoint, signin_http_settings());
  if (client) return std::move(client.value());
  auto fallback = build_signin_http_client(std::move(endpoint), fallback_http_settings());
  if (fallback) return std::move(fallback.value());
  std::fprintf(stderr, "shared sign-in: cannot build an HTTPS client: %s\n", fallback.error().c_str());
  std::abort();
}

SigninHttpClient signin_http_client() { return signin_http_client(platform_endpoint()); }

// Sends one request and blocks until it ends. An HTTP error status is still a successful result
// here; an error means that no final header block arrived or that the request could not be set up.
// The handle and its options are shared between calls, so one client must not run two at once.
Result<HttpReply, NetErrorKind> SigninHttpClient::post_json(std::string_view path, std::string_view json_body,
                                                            std::optional<std::string_view> bearer) {
  CURL* c = impl_->curl;
  std::vector<std::string> header_lines{"Content-Type: application/json"};
  if (bearer) {
    // Checked before anything is sent, so a bad token costs no request.
    if (!is_header_value(*bearer)) return err(NetErrorKind::Unavailable);
    header_lines.push_back("Authorization: Bearer " + std::string(*bearer));
  }
  auto headers = make_slist(header_lines);
  if (!headers) return err(NetErrorKind::Unavailable);
  std::string url = impl_->origin + std::string(path);

  // Lives on the stack; the callbacks reach it through the pointers set below, which are cleared
  // again before it goes away.
  Exchange x;
  x.curl = c;
  // POSTFIELDS turns the request into a POST but does not copy the body, so json_body must stay
  // alive until the transfer ends. The size is given explicitly because a string_view need not end
  // in a zero byte.
  bool ready = curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK &&
               curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.value().get()) == CURLE_OK &&
               curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(json_body.size())) == CURLE_OK &&
               curl_easy_setopt(c, CURLOPT_POSTFIELDS, json_body.data()) == CURLE_OK &&
               curl_easy_setopt(c, CURLOPT_HEADERDATA, &x) == CURLE_OK &&
               curl_easy_setopt(c, CURLOPT_WRITEDATA, &x) == CURLE_OK;
  CURLcode rc = ready ? curl_easy_perform(c) : CURLE_FAILED_INIT;

  // Nothing of this request may outlive it in the handle: the header list holds the bearer.
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr));
  curl_easy_setopt(c, CURLOPT_HEADERDATA, static_cast<void*>(nullptr));
  curl_easy_setopt(c, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));

  // Also covers a failed set-up, where the transfer never ran.
  if (!x.headers_done) return err(NetErrorKind::Unavailable);
  HttpReply reply;
  reply.status = x.status;
  // False for a connection that broke or timed out in the middle of the body, and for a non-2xx
  // body that on_body turned away.
  reply.body_complete = rc == CURLE_OK;
  reply.body = std::move(x.body);
  return reply;
}

// The order of the checks matters. A 503 with a body arrives with body_complete false, because
// on_body cut it off, and must count as Unavailable, not BadReply. Completeness is therefore
// judged only for 2xx.
Result<json, NetErrorKind> read_json_reply(const HttpReply& reply) {
  if (reply.status == 401 || reply.status == 403) return err(NetErrorKind::Refused);
  // Redirects end here too, since libcurl does not follow them unless told to.
  if (!is_2xx(reply.status)) return err(NetErrorKind::Unavailable);
  if (!reply.body_complete) return err(NetErrorKind::BadReply);
  try {
    json value = json::parse(reply.body, nullptr, false);
    // With exceptions turned off, the parser reports bad text as a discarded value. An empty 2xx
    // body ends up here.
    if (value.is_discarded()) return err(NetErrorKind::BadReply);
    return value;
  } catch (...) {
    return err(NetErrorKind::BadReply);
  }
}

std::string ticket_request_body() { return R"({"panel":"zefa-desktop"})"; }

std::string client_session_request_body(std::string_view ticket) {
  json body = json::object();
  body["ticket"] = std::string(ticket);
  return dump(body);
}

std::string refresh_request_body(std::string_view refresh_token) {
  json body = json::object();
  body["refreshToken"] = std::string(refresh_token);
  return dump(body);
}

// Carries the refresh token in the body, so the call needs no bearer.
std::string logout_request_body(std::string_view refresh_token) {
  json body = json::object();
  body["everywhere"] = true;
  body["refreshToken"] = std::string(refresh_token);
  return dump(body);
}

Result<std::string, NetErrorKind> ticket_from_reply(const json& reply) {
  const std::string* ticket = string_member(reply, "ticket");
  // A ticket of fewer than 16 bytes is treated as a malformed reply.
  if (ticket == nullptr || ticket->size() < 16) return err(NetErrorKind::BadReply);
  return *ticket;
}

// The pointers refer into the reply, so the grant takes copies. The user id must be a non-empty
// string inside the "user" object.
Result<SessionGrant, NetErrorKind> session_grant_from_reply(const json& reply) {
  const json* user = member(reply, "user");
  const std::string* id = user != nullptr ? string_member(*user, "id") : nullptr;
  const std::string* token = string_member(reply, "token");
  const std::string* refresh = string_member(reply, "refreshToken");
  // Empty tokens pass here; the record's own rules judge the refresh token later.
  if (id == nullptr || id->empty() || token == nullptr || refresh == nullptr) return err(NetErrorKind::BadReply);
  return SessionGrant{*id, *token, *refresh};
}

Result<RefreshGrant, NetErrorKind> refresh_grant_from_reply(const json& reply) {
  const std::string* token = string_member(reply, "token");
  const std::string* refresh = string_member(reply, "refreshToken");
  if (token == nullptr || refresh == nullptr) return err(NetErrorKind::BadReply);
  return RefreshGrant{*token, *refresh};
}

// The access token travels as the bearer; the body is fixed.
Result<std::string, NetErrorKind> mint_ticket(SigninHttpClient& client, std::string_view access_token) {
  auto value = post_and_read(client, "/api/sso/ticket", ticket_request_body(), access_token);
  if (!value) return err(value.error());
  return ticket_from_reply(value.value());
}

// Sent without a bearer: the ticket in the body is the only credential.
Result<SessionGrant, NetErrorKind> redeem_ticket(SigninHttpClient& client, std::string_view ticket) {
  auto value = post_and_read(client, "/api/sso/client-session", client_session_request_body(ticket));
  if (!value) return err(value.error());
  return session_grant_from_reply(value.value());
}

Result<RefreshGrant, NetErrorKind> refresh_session(SigninHttpClient& client, std::string_view refresh_token) {
  auto value = post_and_read(client, "/api/auth/refresh", refresh_request_body(refresh_token));
  if (!value) return err(value.error());
  return refresh_grant_from_reply(value.value());
}

// Best effort: neither a transport error nor the status is reported to the caller.
void send_logout(SigninHttpClient& client, std::string_view refresh_token) {
  (void)client.post_json("/api/auth/logout", logout_request_body(refresh_token));
}

}  // namespace shared_signin
