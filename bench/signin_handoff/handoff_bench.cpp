// The start-up hand-off (device lock, keyring read, refresh, rotated record written, ticket) against
// the bare minimum for the same network work: the refresh and the ticket request as two plain libcurl
// POSTs, one connection each, to the same fake platform over TLS on loopback. The program runs itself
// inside a private keyring session, so that no desktop keyring is touched.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shared_signin/credential_store.h"
#include "shared_signin/device_lock.h"
#include "shared_signin/net.h"
#include "shared_signin/record.h"
#include "signin/handoff.h"
#include "support.h"

namespace {

using json = nlohmann::json;

constexpr char kAccess[] = "sekrit-access-0000000000000001";
constexpr char kPanel[] = "https://app.ravlo.io/app/velquin?standalone=1&sv=1.0.0.14";

// Points at the platform that main keeps on its own stack, and does not own it. It is set before
// the benchmarks run, and the code below dereferences it without a null test.
signin_test::FakePlatform* platform = nullptr;

// A grant of its own for each side, so that neither uses up the other's refresh token.
shared_signin::SessionGrant fresh_grant() {
  auto client = shared_signin::signin_http_client(platform->endpoint());
  auto ticket = shared_signin::mint_ticket(client, kAccess);
  // A failed mint or redeem gives an empty grant rather than an error, so the caller has to notice
  // it from what follows.
  if (!ticket) return {};
  auto grant = shared_signin::redeem_ticket(client, ticket.value());
  return grant ? grant.value() : shared_signin::SessionGrant{};
}

void BM_HandoffOurs(benchmark::State& state) {
  signin_test::TempDir dir;
  auto grant = fresh_grant();
  // Storing the record is set-up and stays outside the timed loop. It goes to the same vault
  // target that the context below names, so it must be in place before the first pass.
  auto record = shared_signin::new_shared_record(grant.user_id, grant.refresh_token);
  if (!record || !shared_signin::store_shared_record(shared_signin::vault_target(),
                                                     shared_signin::shared_record_to_json(*record))) {
    state.SkipWithError("no record could be stored");
    return;
  }
  shared_signin::SigninContext context{shared_signin::vault_target(), dir.path(), shared_signin::LOCK_WAIT,
                                       shared_signin::signin_http_client(platform->endpoint())};
  for (auto _ : state) {
    auto address = shell::handoff_address(context, kPanel);
    if (!address) {
      state.SkipWithError(std::string(shell::handoff_failure_text(address.error())).c_str());
      break;
    }
    benchmark::DoNotOptimize(address.value().data());
  }
  state.counters["goal"] = 1.2;
}

// libcurl may deliver one reply in several pieces, so each is appended. Returning anything but the
// full byte count would make libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// Sends one JSON POST on a fresh handle, so each call pays for its own connection and TLS
// handshake. A failed transfer gives a null value and an unreadable reply a discarded one; neither
// is an object, so one is_object test covers both. The HTTP status is not looked at, which is why
// callers test for the fields they need.
json post(const shared_signin::HttpEndpoint& endpoint, const std::string& path, const std::string& body,
          const std::string& bearer = {}) {
  CURL* c = curl_easy_init();
  curl_slist* resolve = curl_slist_append(nullptr, endpoint.resolve[0].c_str());
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  std::string auth = "Authorization: Bearer " + bearer;
  if (!bearer.empty()) headers = curl_slist_append(headers, auth.c_str());
  std::string url = endpoint.origin + path;
  std::string reply;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_RESOLVE, resolve);
  curl_easy_setopt(c, CURLOPT_CAINFO, endpoint.ca_file.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  // libcurl keeps only the pointer to the body, so the string must live until the transfer has
  // ended. Setting it also makes the request a POST.
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply);
  CURLcode rc = curl_easy_perform(c);
  curl_easy_cleanup(c);
  // Both lists are used by the handle during the transfer, so they are freed only after it is
  // done.
  curl_slist_free_all(resolve);
  curl_slist_free_all(headers);
  if (rc != CURLE_OK) return nullptr;
  return json::parse(reply, nullptr, false);
}

void BM_HandoffBaseline(benchmark::State& state) {
  const auto endpoint = platform->endpoint();
  std::string refresh = fresh_grant().refresh_token;
  for (auto _ : state) {
    json session = post(endpoint, "/api/auth/refresh", json{{"refreshToken", refresh}}.dump());
    if (!session.is_object() || !session.contains("refreshToken") || !session.contains("token")) {
      state.SkipWithError("refresh failed");
      break;
    }
    // The refresh token rotates: the next pass must send the one just received, not the one it
    // started with.
    refresh = session["refreshToken"].get<std::string>();
    json ticket = post(endpoint, "/api/sso/ticket", R"({"panel":"zefa-desktop"})", session["token"].get<std::string>());
    if (!ticket.is_object() || !ticket.contains("ticket")) {
      state.SkipWithError("ticket failed");
      break;
    }
  }
}

// Wall-clock time is used because the work waits on the network, which CPU time would leave out.
BENCHMARK(BM_HandoffOurs)->Name("startup_handoff/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HandoffBaseline)->Name("startup_handoff/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The variable marks the second run: the first sets it and replaces itself with the session
  // runner, which receives this program's path and arguments.
  if (std::getenv("RV_BENCH_IN_KEYRING") == nullptr) {
    ::setenv("RV_BENCH_IN_KEYRING", "1", 1);
    std::vector<char*> args{const_cast<char*>(RV_KEYRING_SESSION)};
    std::string self = "/proc/self/exe";
    char path[4096];
    // The link is resolved now because after the exec it would name the session runner instead.
    // One byte is held back since readlink writes no terminator.
    ssize_t n = ::readlink(self.c_str(), path, sizeof path - 1);
    if (n <= 0) return 1;
    path[n] = '\0';
    args.push_back(path);
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execv(RV_KEYRING_SESSION, args.data());
    // Reached only when execv fails, as a successful one does not return.
    return 1;
  }
  signin_test::FakePlatform fake;
  if (!fake.running()) return 1;
  platform = &fake;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
