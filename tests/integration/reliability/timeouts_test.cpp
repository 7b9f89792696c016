// The sign-in client with its real settings against loopback servers that stall: a server that takes
// the connection but never finishes the TLS handshake is given up after the 4 s connect time-out, one
// that never answers the request after the 8 s whole-request time-out. Both are "unavailable".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "shared_signin/net.h"
#include "support.h"

namespace {

using namespace std::chrono_literals;
using shared_signin::NetErrorKind;
using Clock = std::chrono::steady_clock;

// A listening socket that is never accepted from: the kernel completes the TCP handshake, and
// nobody ever speaks TLS on it.
class SilentListener {
 public:
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      port_ = -1;
    else
      port_ = ntohs(addr.sin_port);
  }
  ~SilentListener() {
    if (fd_ >= 0) ::close(fd_);
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = -1;
};

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

TEST(SigninTimeouts, AHandshakeThatNeverEndsIsGivenUpAfterTheConnectTimeout) {
  SilentListener silent;
  ASSERT_GT(silent.port(), 0);
  const std::string port = std::to_string(silent.port());
  auto client = shared_signin::build_signin_http_client(
      {"https://app.ravlo.io:" + port, "", {"app.ravlo.io:" + port + ":127.0.0.1"}}, shared_signin::signin_http_settings());
  ASSERT_TRUE(client.ok()) << client.error();
  const auto start = Clock::now();
  auto ticket = shared_signin::mint_ticket(client.value(), "sekrit-access-0000000000000001");
  const double took = seconds_since(start);
  ASSERT_FALSE(ticket.ok());
  EXPECT_EQ(ticket.error(), NetErrorKind::Unavailable);
  EXPECT_GT(took, 3.8) << "given up before the connect time-out";
  EXPECT_LT(took, 6.0) << "the connect time-out did not cover the TLS handshake";
}

TEST(SigninTimeouts, ARequestThatIsNeverAnsweredEndsAtTheWholeRequestTimeout) {
  signin_test::FakePlatform platform;
  ASSERT_TRUE(platform.running());
  platform.fault("/api/sso/ticket", {{"stall", 30}});
  auto client = shared_signin::build_signin_http_client(platform.endpoint(), shared_signin::signin_http_settings());
  ASSERT_TRUE(client.ok()) << client.error();
  const auto start = Clock::now();
  auto ticket = shared_signin::mint_ticket(client.value(), "sekrit-access-0000000000000001");
  const double took = seconds_since(start);
  ASSERT_FALSE(ticket.ok());
  EXPECT_EQ(ticket.error(), NetErrorKind::Unavailable);
  EXPECT_GT(took, 7.8);
  EXPECT_LT(took, 10.5);
  // Sent once: no retry behind the caller's back.
  EXPECT_EQ(platform.requests_to("/api/sso/ticket").size(), 1u);
}

}  // namespace
