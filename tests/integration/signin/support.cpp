/*
 * Runs the fake platform as a child process and talks to it over HTTPS through curl, so that tests
 * can set faults and read back the requests it recorded. The constructor runs a script that fills
 * a private directory with certificates, starts the platform on a port it picks itself and reads
 * that port from its output. Later calls build their address from the port, so running() has to
 * hold first. The fixture keeps one platform per suite in a static pointer and, before each test,
 * resets its state and moves the mark from which requests are counted.
 */
#include "support.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <curl/curl.h>

extern char** environ;

namespace signin_test {

TempDir::TempDir() {
  // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string and
  // path_ is taken from it after the call.
  std::string pattern = (std::filesystem::temp_directory_path() / "signin-test.XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload does not report a failed removal by exception, which would end the
  // program if it left a destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

namespace {

pid_t spawn_with(const std::vector<std::string>& argv, posix_spawn_file_actions_t* actions) {
  // The pointers borrow from the strings in argv, which outlive the call. argv needs at least the
  // program name, and the list ends with a null pointer.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), environ) != 0) return -1;
  return pid;
}

// curl may deliver one reply in several pieces, so each piece is appended. Returning any other
// count than the one received would make curl abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

}  // namespace

pid_t spawn(const std::vector<std::string>& argv) { return spawn_with(argv, nullptr); }

int wait_exit(pid_t pid) {
  int status = 0;
  // A signal can interrupt the wait while the child still runs, so only other errors end it. A
  // child ended by SIGTERM (15) gives 128 + 15 = 143.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

FakePlatform::FakePlatform() {
  const std::string dir = dir_.path().string();
  // Every early return here leaves pid_ or port_ at its initial value, so running() is false and
  // SetUp() reports the failure.
  if (wait_exit(spawn({"bash", SIGNIN_MAKE_TEST_CA, dir})) != 0) return;

  int out[2];
  if (::pipe(out) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child writes its standard output into the pipe and drops both original descriptors.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  pid_ = spawn_with({SIGNIN_PYTHON3, SIGNIN_FAKE_PLATFORM, "--host", "127.0.0.1", "--port", "0", "--cert",
                     dir + "/server.pem", "--key", dir + "/server.key"},
                    &actions);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (pid_ <= 0) {
    ::close(out[0]);
    return;
  }
  // The platform prints "listening PORT" once it accepts connections.
  FILE* f = ::fdopen(out[0], "r");
  char line[128];
  // The parent has closed its own write end, so a child that dies before it prints its port ends
  // this loop with end of file, and port_ stays 0.
  while (f != nullptr && std::fgets(line, sizeof line, f) != nullptr) {
    if (std::sscanf(line, "listening %d", &port_) == 1) break;
  }
  if (f != nullptr) std::fclose(f);
}

FakePlatform::~FakePlatform() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // Waiting reaps the child and lets it end before dir_, destroyed after this body, removes the
    // certificates it was given.
    wait_exit(pid_);
  }
}

shared_signin::HttpEndpoint FakePlatform::endpoint() const {
  std::string port = std::to_string(port_);
  return {"https://app.ravlo.io:" + port, (dir_.path() / "ca.pem").string(), {"app.ravlo.io:" + port + ":127.0.0.1"}};
}

std::string FakePlatform::get_or_post(const std::string& path, const std::string* body) {
  auto ep = endpoint();
  CURL* c = curl_easy_init();
  if (c == nullptr) throw std::runtime_error("curl_easy_init failed");
  // curl keeps pointers to the two lists and to the POST body, not copies, so they have to live
  // until the transfer is over.
  curl_slist* resolve = curl_slist_append(nullptr, ep.resolve[0].c_str());
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  std::string url = ep.origin + path;
  std::string reply;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_RESOLVE, resolve);
  curl_easy_setopt(c, CURLOPT_CAINFO, ep.ca_file.c_str());
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 10L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply);
  // Setting the body also turns the request into a POST; without one it stays a GET.
  if (body != nullptr) {
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body->c_str());
  }
  CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(c);
  curl_slist_free_all(resolve);
  curl_slist_free_all(headers);
  // The check comes after the clean-up, so throwing leaks neither the handle nor the lists.
  if (rc != CURLE_OK || status != 200) throw std::runtime_error("fake platform control call failed: " + path);
  return reply;
}

// Nothing is cleared on the platform. The number of requests recorded so far becomes the index
// where requests() starts: with skip_ 3 and five recorded, it returns entries 3 and 4.
void FakePlatform::mark() { skip_ = nlohmann::json::parse(get_or_post("/__requests", nullptr)).size(); }

void FakePlatform::control(const nlohmann::json& change) {
  std::string body = change.dump();
  get_or_post("/__control", &body);
}

nlohmann::json FakePlatform::requests() {
  auto all = nlohmann::json::parse(get_or_post("/__requests", nullptr));
  nlohmann::json out = nlohmann::json::array();
  for (std::size_t i = skip_; i < all.size(); ++i) out.push_back(all[i]);
  return out;
}

std::vector<nlohmann::json> FakePlatform::requests_to(const std::string& path) {
  std::vector<nlohmann::json> out;
  for (const auto& r : requests()) {
    if (r.value("path", "") == path) out.push_back(r);
  }
  return out;
}

void FakePlatform::fault(const std::string& path, const nlohmann::json& fault) {
  if (fault.is_null()) {
    // An empty object takes the place of the whole set of faults.
    control({{"faults", nlohmann::json::object()}});
  } else {
    control({{"faults", {{"POST " + path, fault}}}});
  }
}

FakePlatform* PlatformTest::platform_ = nullptr;

void PlatformTest::SetUpTestSuite() { platform_ = new FakePlatform(); }

void PlatformTest::TearDownTestSuite() {
  delete platform_;
  platform_ = nullptr;
}

void PlatformTest::SetUp() {
  // The constructor does not throw when the platform fails to start, so platform_ is set either
  // way. The fatal failure keeps reset() from calling a platform without a port.
  ASSERT_TRUE(platform_->running()) << "the fake platform did not start";
  reset();
}

void PlatformTest::reset(const nlohmann::json& faults) {
  // The mark is set last, so whatever was recorded up to here stays out of the test's counts.
  platform_->control({{"signin", nullptr}, {"faults", faults.is_null() ? nlohmann::json::object() : faults}});
  platform_->mark();
}

shared_signin::HttpEndpoint closed_endpoint() {
  // Bind a port and close it again: nothing listens there afterwards.
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // sin_port is left at zero, so the system picks a free port, and getsockname tells which one.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  int port = ntohs(addr.sin_port);
  ::close(s);
  std::string p = std::to_string(port);
  return {"https://app.ravlo.io:" + p, "", {"app.ravlo.io:" + p + ":127.0.0.1"}};
}

}  // namespace signin_test
