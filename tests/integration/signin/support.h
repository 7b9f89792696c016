// Helpers of the sign-in integration tests: a private directory, the fake platform process and a
// test fixture that shares one platform across a suite.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "shared_signin/net.h"

namespace signin_test {

// A fresh directory under the temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Starts a program with arguments (no shell); -1 when it cannot be started.
pid_t spawn(const std::vector<std::string>& argv);
// Waits for the child; its exit status, or 128 + signal.
int wait_exit(pid_t pid);

// The fake platform on 127.0.0.1 with a certificate of a test CA made for this run. Requests
// go to https://app.ravlo.io:PORT, pinned to loopback, trusting only that CA.
class FakePlatform {
 public:
  FakePlatform();
  ~FakePlatform();
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  bool running() const { return pid_ > 0 && port_ > 0; }
  int port() const { return port_; }
  shared_signin::HttpEndpoint endpoint() const;

  // POST /__control: merged into the platform's state.
  void control(const nlohmann::json& change);
  // From now on requests() leaves out what was recorded before.
  void mark();
  // Every request recorded since the start, or since mark().
  nlohmann::json requests();
  // Requests to one path, in order.
  std::vector<nlohmann::json> requests_to(const std::string& path);
  // One fault for the route "POST path" (see fake_platform.py); null removes every fault.
  void fault(const std::string& path, const nlohmann::json& fault);

 private:
  std::string get_or_post(const std::string& path, const std::string* body);

  TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  std::size_t skip_ = 0;
};

// A fixture whose suite shares one fake platform (starting it costs a test CA and a process) and
// whose tests each get a private directory. Every test starts from the default user and no
// faults, with nothing recorded yet. A fixture's own SetUp calls PlatformTest::SetUp() and stops
// when HasFatalFailure().
class PlatformTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  // Back to the default user with these faults ("POST path" -> fault; null for none), and a new mark.
  static void reset(const nlohmann::json& faults = nullptr);

  static FakePlatform* platform_;
  TempDir dir_;
};

// An endpoint on a loopback port where nothing listens.
shared_signin::HttpEndpoint closed_endpoint();

}  // namespace signin_test
