// URL parsing and URL pattern matching, each beside a baseline measured in the same run.
//
//   parse urltestdata: every input of urltestdata.json (valid and invalid) parsed against its
//     base; the baseline copies each input and scans it for the URL delimiters, the least any
//     parser does. Counters: URLs per second, time per URL, heap allocations per URL.
//   access check match: typical page URLs matched against the access check's remote origin
//     patterns (web-app origin, second service origin, platform sub-domains), as the check
//     scans its grants; the baseline compares scheme and host by hand. Counter: time per match.
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <build_values.h>
#include <nlohmann/json.hpp>
#include <url/url.h>
#include <url/url_pattern.h>

namespace {

// Raised by the replaced operator new below. Readers take the difference of two readings, so the
// absolute value does not matter.
std::atomic<size_t> allocations{0};

}  // namespace

// Replaces the global operator for the whole program, so allocations by the standard library count
// too, while direct malloc calls do not. A request for zero bytes asks for one, because malloc(0)
// may return null and would then look like exhausted memory.
void* operator new(size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Memory from the operator above comes from malloc, so both forms of delete must hand it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

struct Case {
  std::string input;
  // An index rather than a pointer, because bases grows during loading and may move its elements;
  // -1 means the input has no base.
  int base = -1;  // index into bases
};

struct Data {
  std::vector<Case> cases;
  std::vector<url::Url> bases;
  bool loaded = false;
};

// Loads the cases once, on the first call, and shares them between both parse benchmarks. A
// missing or malformed file leaves loaded false instead of throwing, and the benchmarks then skip
// with an error.
const Data& data() {
  static const Data d = [] {
    Data d;
    std::ifstream in(std::string(RAVLO_WPT_DIR) + "/urltestdata.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (!j.is_array()) return d;
    for (const auto& t : j) {
      if (!t.is_object() || !t.contains("input")) continue;
      Case c{t["input"].get<std::string>()};
      if (t.contains("base") && t["base"].is_string()) {
        std::optional<url::Url> base = url::parse(t["base"].get<std::string>());
        // A case whose base does not parse is dropped whole, so the number of cases can be lower
        // than in the file.
        if (!base) continue;
        d.bases.push_back(std::move(*base));
        c.base = static_cast<int>(d.bases.size()) - 1;
      }
      d.cases.push_back(std::move(c));
    }
    d.loaded = !d.cases.empty();
    return d;
  }();
  return d;
}

// Takes the URLs of one pass but the allocations of all passes. With 800 URLs, 100 iterations and
// 160000 allocations, the last counter is 160000 / (800 * 100) = 2 per URL.
void per_url_counters(benchmark::State& state, size_t urls, size_t allocs) {
  const double n = static_cast<double>(urls);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * urls));
  state.counters["URLs/s"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["s/URL"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs/URL"] =
      static_cast<double>(allocs) / (n * static_cast<double>(state.iterations() ? state.iterations() : 1));
}

void parse_ours(benchmark::State& state) {
  const Data& d = data();
  if (!d.loaded) {
    state.SkipWithError("urltestdata.json not found beside the repository (../shared/wpt)");
    return;
  }
  // Read after data() has returned, so that loading the file is not charged to the parser.
  const size_t before = allocations.load();
  for (auto _ : state) {
    for (const Case& c : d.cases) {
      std::optional<url::Url> u = url::parse(c.input, c.base >= 0 ? &d.bases[static_cast<size_t>(c.base)] : nullptr);
      benchmark::DoNotOptimize(u);
    }
  }
  per_url_counters(state, d.cases.size(), allocations.load() - before);
}

void parse_baseline(benchmark::State& state) {
  const Data& d = data();
  if (!d.loaded) {
    state.SkipWithError("urltestdata.json not found beside the repository (../shared/wpt)");
    return;
  }
  const size_t before = allocations.load();
  for (auto _ : state) {
    for (const Case& c : d.cases) {
      std::string copy(c.input);
      size_t delimiters = 0;
      for (char ch : copy) delimiters += ch == ':' || ch == '/' || ch == '?' || ch == '#' || ch == '@';
      benchmark::DoNotOptimize(delimiters);
      benchmark::DoNotOptimize(copy);
    }
  }
  per_url_counters(state, d.cases.size(), allocations.load() - before);
}

// The pages a granted window typically shows, and some that are refused.
std::vector<url::Url> pages() {
  const std::string domain = build_values::platform_domain;
  const std::vector<std::string> texts = {
      build_values::panel_address,
      "https://" + std::string(build_values::webapp_host) + "/app/velquin/settings#profile",
      "https://" + std::string(build_values::second_service_host) + "/login?next=%2Fapp",
      "https://cdn.eu." + domain + "/assets/app.js",
      "http://" + std::string(build_values::webapp_host) + "/",
      "https://" + domain + "/",
      "https://example.org/",
  };
  std::vector<url::Url> out;
  // The result is dereferenced unchecked, so each address in the list must be one that parses.
  for (const std::string& t : texts) out.push_back(*url::parse(t));
  return out;
}

std::vector<url::UrlPattern> origin_patterns() {
  const std::vector<std::string> origins = {
      "https://" + std::string(build_values::webapp_host),
      "https://" + std::string(build_values::second_service_host),
      "https://*." + std::string(build_values::platform_domain),
  };
  std::vector<url::UrlPattern> out;
  for (const std::string& o : origins) {
    url::UrlPatternInit init = *url::parse_constructor_string(o);
    // Path, query and fragment accept anything, leaving the origin to decide the match. They are
    // set before create builds the pattern from init.
    init.pathname = init.search = init.hash = "*";
    out.push_back(*url::UrlPattern::create(init));
  }
  return out;
}

// The rate flag scales by the iterations and the inversion turns matches per second into seconds
// per match: 21 matches in a pass of 2.1 microseconds give 100 nanoseconds.
void match_counters(benchmark::State& state, size_t matches) {
  state.counters["s/match"] = benchmark::Counter(
      static_cast<double>(matches), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void match_ours(benchmark::State& state) {
  const std::vector<url::Url> urls = pages();
  const std::vector<url::UrlPattern> patterns = origin_patterns();
  size_t matches = 0;
  for (auto _ : state) {
    // Each page is tried against each pattern with no stop at the first hit, so the work per pass
    // is fixed: 7 pages times 3 patterns, 21 matches.
    for (const url::Url& u : urls)
      for (const url::UrlPattern& p : patterns) {
        bool m = p.test(u);
        benchmark::DoNotOptimize(m);
      }
  }
  matches = urls.size() * patterns.size();
  match_counters(state, matches);
}

void match_baseline(benchmark::State& state) {
  const std::vector<url::Url> urls = pages();
  const std::string webapp = build_values::webapp_host;
  const std::string second = build_values::second_service_host;
  const std::string suffix = "." + std::string(build_values::platform_domain);
  for (auto _ : state) {
    for (const url::Url& u : urls) {
      const std::string_view host = u.hostname();
      // The parser leaves the port empty for the scheme's default, so an https address with port
      // 443 written out still counts as plain.
      const bool plain = u.scheme() == "https" && u.port().empty();
      bool a = plain && host == webapp;
      bool b = plain && host == second;
      // The suffix starts with a dot, so for the domain example.org the host cdn.example.org
      // passes and example.org itself, one character too short, does not. The size test comes
      // first because the subtraction would otherwise wrap around.
      bool c = plain && host.size() >= suffix.size() && host.substr(host.size() - suffix.size()) == suffix;
      benchmark::DoNotOptimize(a);
      benchmark::DoNotOptimize(b);
      benchmark::DoNotOptimize(c);
    }
  }
  // The 3 stands for the comparisons a, b and c, one for each entry of origin_patterns; the two
  // must agree for the times per match to be comparable.
  match_counters(state, urls.size() * 3);
}

}  // namespace

BENCHMARK(parse_ours)->Name("parse urltestdata/ours");
BENCHMARK(parse_baseline)->Name("parse urltestdata/baseline");
BENCHMARK(match_ours)->Name("access check match/ours");
BENCHMARK(match_baseline)->Name("access check match/baseline");

BENCHMARK_MAIN();
