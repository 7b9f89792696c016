// Judging one call against the application's tables, allowed and refused, each beside a baseline measured in
// the same run: the ordered-map lookup by command key alone, the least any table-driven check does.
//
//   check allowed: the panel page in "main" calls "plugin:app|version" (scans four grants, matches two).
//   check refused by label / by origin / by key: a window labelled "ravlo-game", a page on a foreign host,
//     a key that is not granted.
//   judge from address: what the bridge does per call, the engine-reported address turned into the page
//     origin and then judged; its baseline is the URL parse alone.
// Counter "goal_ns" is the most one judgement should cost; times are printed, never enforced.
#include <benchmark/benchmark.h>
#include <build_values.h>

#include <access/check.h>
#include <access/page_origin.h>
#include <context_access/access_tables.h>

#include <string>
#include <string_view>

namespace {

constexpr double goal_ns = 150;
const std::string schemes[] = {"ravlo-app"};

const acl::AccessControlTables& tables() {
  static const acl::AccessControlTables t = context::build_access_control_tables();
  return t;
}

acl::PageOrigin origin(std::string_view address) { return *acl::page_origin_of(address, schemes); }

void check(benchmark::State& state, std::string_view command, std::string_view label, std::string_view address,
           bool expect_allowed) {
  const acl::AccessControlTables& t = tables();
  const acl::PageOrigin page = origin(address);
  if (acl::check_command_access(t, command, label, label, page).has_value() != expect_allowed) {
    state.SkipWithError("the judgement is not the expected one");
    return;
  }
  for (auto _ : state) {
    auto selected = acl::check_command_access(t, command, label, label, page);
    benchmark::DoNotOptimize(selected);
  }
  state.counters["goal_ns"] = goal_ns;
}

void lookup_baseline(benchmark::State& state, std::string_view command) {
  const acl::AccessControlTables& t = tables();
  for (auto _ : state) {
    auto it = t.allowed_commands.find(command);
    benchmark::DoNotOptimize(it);
  }
}

void judge_from_address(benchmark::State& state) {
  const acl::AccessControlTables& t = tables();
  const std::string address(build_values::panel_address);
  for (auto _ : state) {
    auto page = acl::page_origin_of(address, schemes);
    auto selected = acl::check_command_access(t, "plugin:app|version", "main", "main", *page);
    benchmark::DoNotOptimize(selected);
  }
}

void parse_baseline(benchmark::State& state) {
  const std::string address(build_values::panel_address);
  for (auto _ : state) {
    auto page = url::parse(address);
    benchmark::DoNotOptimize(page);
  }
}

const std::string panel(build_values::panel_address);

}  // namespace

BENCHMARK_CAPTURE(check, allowed, "plugin:app|version", "main", panel, true)->Name("check allowed/ours");
BENCHMARK_CAPTURE(lookup_baseline, allowed, "plugin:app|version")->Name("check allowed/baseline");
BENCHMARK_CAPTURE(check, label, "plugin:app|version", "ravlo-game", panel, false)
    ->Name("check refused by label/ours");
BENCHMARK_CAPTURE(lookup_baseline, label, "plugin:app|version")->Name("check refused by label/baseline");
BENCHMARK_CAPTURE(check, origin, "plugin:app|version", "main", "https://foreign.example/app/velquin", false)
    ->Name("check refused by origin/ours");
BENCHMARK_CAPTURE(lookup_baseline, origin, "plugin:app|version")->Name("check refused by origin/baseline");
BENCHMARK_CAPTURE(check, key, "plugin:window|close", "main", panel, false)->Name("check refused by key/ours");
BENCHMARK_CAPTURE(lookup_baseline, key, "plugin:window|close")->Name("check refused by key/baseline");
BENCHMARK(judge_from_address)->Name("judge from address/ours");
BENCHMARK(parse_baseline)->Name("judge from address/baseline");

BENCHMARK_MAIN();
