// URL patterns against the web-platform-tests data (urlpatterntestdata.json), checked
// as the web-platform-tests harness checks them: the compiled pattern strings, test()
// and exec() with their inputs and groups.
#include <iostream>
#include <map>

#include <gtest/gtest.h>
#include <url/url_pattern.h>

#include "wpt_data.h"

namespace {

using nlohmann::json;

const char* const kComponents[] = {"protocol", "username", "password", "hostname",
                                   "port",     "pathname", "search",   "hash"};

// Cases the implementation is known to fail, keyed by the entry's pattern and inputs, each
// with its reason. Empty: every entry of the current data passes.
const std::map<std::string, std::string> kKnownFailures = {};

std::optional<std::string>* member(url::UrlPatternInit& init, const std::string& key) {
  if (key == "protocol") return &init.protocol;
  if (key == "username") return &init.username;
  if (key == "password") return &init.password;
  if (key == "hostname") return &init.hostname;
  if (key == "port") return &init.port;
  if (key == "pathname") return &init.pathname;
  if (key == "search") return &init.search;
  if (key == "hash") return &init.hash;
  if (key == "baseURL") return &init.base_url;
  return nullptr;
}

url::UrlPatternInit to_init(const json& j) {
  url::UrlPatternInit init;
  for (const auto& [key, value] : j.items())
    if (auto* m = member(init, key); m && value.is_string()) *m = value.get<std::string>();
  return init;
}

std::string pattern_string(const url::UrlPattern& p, const std::string& component) {
  if (component == "protocol") return p.protocol();
  if (component == "username") return p.username();
  if (component == "password") return p.password();
  if (component == "hostname") return p.hostname();
  if (component == "port") return p.port();
  if (component == "pathname") return p.pathname();
  if (component == "search") return p.search();
  return p.hash();
}

const url::UrlPatternComponentResult& component_result(const url::UrlPatternResult& r, const std::string& c) {
  if (c == "protocol") return r.protocol;
  if (c == "username") return r.username;
  if (c == "password") return r.password;
  if (c == "hostname") return r.hostname;
  if (c == "port") return r.port;
  if (c == "pathname") return r.pathname;
  if (c == "search") return r.search;
  return r.hash;
}

// The URL getter value the harness reads from a base URL for an expected pattern string.
std::string base_value(const url::Url& base, const std::string& c) {
  if (c == "protocol") return std::string(base.scheme());
  if (c == "hostname") return std::string(base.hostname());
  if (c == "port") return std::string(base.port());
  if (c == "pathname") return std::string(base.pathname());
  if (c == "search") return std::string(base.search().empty() ? "" : base.search().substr(1));
  if (c == "hash") return std::string(base.hash().empty() ? "" : base.hash().substr(1));
  return {};
}

bool contains(const json& list, const std::string& value) {
  if (!list.is_array()) return false;
  for (const json& v : list)
    if (v == value) return true;
  return false;
}

// Runs one entry; returns the first difference, or "" when it passes.
std::string run_entry(const json& entry) {
  const json& pattern = entry["pattern"];
  const json& expected_obj = entry.contains("expected_obj") ? entry["expected_obj"] : json();
  const json empties = entry.value("exactly_empty_components", json::array());

  // new URLPattern(...entry.pattern)
  url::UrlPatternOptions options;
  for (size_t i = 1; i < pattern.size(); ++i)
    if (pattern[i].is_object()) options.ignore_case = pattern[i].value("ignoreCase", false);
  std::optional<url::Result<url::UrlPattern>> created;
  if (pattern.empty()) {
    created.emplace(url::UrlPattern::create(url::UrlPatternInit{}, options));
  } else if (pattern[0].is_string()) {
    std::optional<std::string> base;
    if (pattern.size() > 1 && pattern[1].is_string()) base = pattern[1].get<std::string>();
    created.emplace(url::UrlPattern::create(pattern[0].get<std::string>(),
                                            base ? std::optional<std::string_view>(*base) : std::nullopt, options));
  } else if (pattern.size() > 1 && pattern[1].is_string()) {
    // An init dictionary with a base URL argument is a TypeError.
    created.emplace(url::Result<url::UrlPattern>::failure("init with base URL"));
  } else {
    created.emplace(url::UrlPattern::create(to_init(pattern[0]), options));
  }
  if (expected_obj == "error") return created->has_value() ? "expected a construction error" : "";
  if (!created->has_value()) return "construction failed: " + created->error();
  const url::UrlPattern& p = **created;

  std::optional<url::Url> base_url;
  if (!pattern.empty() && pattern[0].is_object() && pattern[0].contains("baseURL"))
    base_url = url::parse(pattern[0]["baseURL"].get<std::string>());
  else if (pattern.size() > 1 && pattern[1].is_string())
    base_url = url::parse(pattern[1].get<std::string>());
  const std::map<std::string, std::vector<std::string>> earlier = {
      {"protocol", {}},
      {"hostname", {"protocol"}},
      {"port", {"protocol", "hostname"}},
      {"username", {}},
      {"password", {}},
      {"pathname", {"protocol", "hostname", "port"}},
      {"search", {"protocol", "hostname", "port", "pathname"}},
      {"hash", {"protocol", "hostname", "port", "pathname", "search"}},
  };
  for (const std::string c : kComponents) {
    std::string expected;
    if (expected_obj.is_object() && expected_obj.contains(c)) {
      expected = expected_obj[c].get<std::string>();
    } else if (contains(empties, c)) {
      expected = "";
    } else if (!pattern.empty() && pattern[0].is_object() && pattern[0].contains(c) &&
               !pattern[0][c].get<std::string>().empty()) {
      expected = pattern[0][c].get<std::string>();
    } else if (!pattern.empty() && pattern[0].is_object() &&
               std::any_of(earlier.at(c).begin(), earlier.at(c).end(),
                           [&](const std::string& e) { return pattern[0].contains(e); })) {
      expected = "*";
    } else if (base_url && c != "username" && c != "password") {
      expected = base_value(*base_url, c);
    } else {
      expected = "*";
    }
    if (pattern_string(p, c) != expected)
      return "pattern " + c + ": expected \"" + expected + "\", got \"" + pattern_string(p, c) + "\"";
  }
  if (!entry.contains("inputs")) return "";

  const json& inputs = entry["inputs"];
  // No input at all is the empty init dictionary.
  url::UrlPatternInput input = url::UrlPatternInit{};
  if (inputs.empty())
    ;
  else if (inputs[0].is_string())
    input = inputs[0].get<std::string>();
  else
    input = to_init(inputs[0]);
  std::optional<std::string> input_base;
  if (inputs.size() > 1 && inputs[1].is_string()) input_base = inputs[1].get<std::string>();
  const auto base_view = input_base ? std::optional<std::string_view>(*input_base) : std::nullopt;
  url::Result<std::optional<url::UrlPatternResult>> matched = p.match(input, base_view);
  const json& expected_match = entry["expected_match"];
  if (expected_match == "error") return matched.has_value() ? "expected a match error" : "";
  if (!matched.has_value()) return "match failed: " + matched.error();

  // test() must agree with exec().
  bool tested;
  if (const auto* text = std::get_if<std::string>(&input))
    tested = p.test(*text, base_view);
  else
    tested = p.test(std::get<url::UrlPatternInit>(input));
  if (tested != !expected_match.is_null()) return std::string("test() gave ") + (tested ? "true" : "false");
  if (expected_match.is_null()) return matched->has_value() ? "exec() matched, expected no match" : "";
  if (!matched->has_value()) return "exec() did not match";
  const url::UrlPatternResult& r = **matched;

  const json& expected_inputs = expected_match.contains("inputs") ? expected_match["inputs"] : inputs;
  if (expected_inputs.size() != r.inputs.size()) return "exec() inputs length differs";
  for (size_t i = 0; i < r.inputs.size(); ++i) {
    if (const auto* s = std::get_if<std::string>(&r.inputs[i])) {
      if (!expected_inputs[i].is_string() || *s != expected_inputs[i].get<std::string>())
        return "exec() inputs[" + std::to_string(i) + "] differs";
    } else {
      url::UrlPatternInit expected_init = to_init(expected_inputs[i]);
      const auto& got = std::get<url::UrlPatternInit>(r.inputs[i]);
      for (const std::string c : kComponents)
        if (*member(expected_init, c) != *member(const_cast<url::UrlPatternInit&>(got), c))
          return "exec() inputs[" + std::to_string(i) + "]." + c + " differs";
    }
  }
  for (const std::string c : kComponents) {
    json expected_component;
    if (expected_match.contains(c)) {
      expected_component = expected_match[c];
    } else {
      expected_component = {{"input", ""}, {"groups", json::object()}};
      if (!contains(empties, c)) expected_component["groups"]["0"] = "";
    }
    const url::UrlPatternComponentResult& got = component_result(r, c);
    if (got.input != expected_component["input"].get<std::string>())
      return "exec() " + c + ".input: expected \"" + expected_component["input"].get<std::string>() + "\", got \"" +
             got.input + "\"";
    std::map<std::string, std::optional<std::string>> got_groups(got.groups.begin(), got.groups.end());
    std::map<std::string, std::optional<std::string>> want_groups;
    for (const auto& [name, value] : expected_component["groups"].items())
      want_groups[name] = value.is_null() ? std::nullopt : std::optional<std::string>(value.get<std::string>());
    if (got_groups != want_groups) {
      std::string g;
      for (const auto& [name, value] : got_groups) g += name + "=" + value.value_or("(undefined)") + " ";
      return "exec() " + c + ".groups differ: got " + g + "expected " + wpt::show(expected_component["groups"]);
    }
  }
  return "";
}

TEST(UrlPatternConformance, UrlPatternTestData) {
  WPT_LOAD_OR_SKIP(data, "urlpatterntestdata.json");
  wpt::Tally tally;
  for (const json& entry : *data) {
    const std::string key = wpt::show(json({entry["pattern"], entry.value("inputs", json())}));
    std::string diff = run_entry(entry);
    if (diff.empty()) {
      ++tally.passed;
    } else if (auto known = kKnownFailures.find(key); known != kKnownFailures.end()) {
      tally.skip(key, known->second);
    } else {
      ++tally.failed;
      ADD_FAILURE() << key << ": " << diff;
    }
  }
  std::cout << tally.summary("urlpatterntestdata.json");
  const int total = tally.passed + tally.failed + tally.skipped;
  EXPECT_EQ(tally.failed, 0);
  EXPECT_GE(tally.passed * 100, total * 98) << "below 98 % of urlpatterntestdata.json";
}

}  // namespace
