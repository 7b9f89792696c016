// The URL parser against the web-platform-tests data: urltestdata, toascii,
// percent-encoding and IdnaTestV2.
#include <iostream>
#include <fstream>
#include <map>

#include <unicode/uvernum.h>

#include <gtest/gtest.h>
#include <url/url.h>

#include "wpt_data.h"

namespace {

using nlohmann::json;

std::string str(const json& j, const char* key) { return j.contains(key) ? j[key].get<std::string>() : std::string(); }

// Compares one expected record against a parsed URL; returns the first mismatch.
std::string mismatch(const json& expected, const url::Url& u) {
  const std::pair<const char*, std::string_view> fields[] = {
      {"href", u.href()},         {"protocol", u.protocol()}, {"username", u.username()},
      {"password", u.password()}, {"host", u.host()},         {"hostname", u.hostname()},
      {"port", u.port()},         {"pathname", u.pathname()}, {"search", u.search()},
      {"hash", u.hash()},
  };
  for (const auto& [key, actual] : fields) {
    if (expected.contains(key) && expected[key].get<std::string>() != actual)
      return std::string(key) + ": expected \"" + expected[key].get<std::string>() + "\", got \"" +
             std::string(actual) + "\"";
  }
  if (expected.contains("origin") && expected["origin"].get<std::string>() != u.origin())
    return "origin: expected \"" + expected["origin"].get<std::string>() + "\", got \"" + u.origin() + "\"";
  return {};
}

TEST(UrlConformance, UrlTestData) {
  WPT_LOAD_OR_SKIP(data, "urltestdata.json");
  wpt::Tally tally;
  for (const json& t : *data) {
    if (!t.is_object()) continue;
    const std::string input = str(t, "input");
    std::optional<url::Url> base;
    if (t.contains("base") && !t["base"].is_null()) {
      base = url::parse(t["base"].get<std::string>());
      if (!base) {
        // A base that does not parse fails the whole construction.
        if (t.value("failure", false)) {
          ++tally.passed;
        } else {
          ++tally.failed;
          ADD_FAILURE() << "base did not parse: " << wpt::show(t["base"]);
        }
        continue;
      }
    }
    std::optional<url::Url> u = url::parse(input, base ? &*base : nullptr);
    if (t.value("failure", false)) {
      if (u) {
        ++tally.failed;
        ADD_FAILURE() << "expected failure for " << wpt::show(json(input)) << ", got " << u->href();
      } else {
        ++tally.passed;
      }
      continue;
    }
    if (!u) {
      ++tally.failed;
      ADD_FAILURE() << "failed to parse " << wpt::show(json(input)) << " against " << wpt::show(t["base"]);
      continue;
    }
    std::string diff = mismatch(t, *u);
    // The serialization must read back to itself.
    if (diff.empty()) {
      std::optional<url::Url> again = url::parse(u->href());
      if (!again || again->href() != u->href()) diff = "href does not parse back to itself";
    }
    if (diff.empty()) {
      ++tally.passed;
    } else {
      ++tally.failed;
      ADD_FAILURE() << wpt::show(json(input)) << " against " << wpt::show(t["base"]) << ": " << diff;
    }
  }
  std::cout << tally.summary("urltestdata.json");
  EXPECT_EQ(tally.failed, 0);
  EXPECT_GT(tally.passed, 0);
}

// toascii and IdnaTestV2 are run, as web-platform-tests runs them, through the host of a URL.
// Cases that need IDNA tables newer than the ICU in use, with the reason for each.
std::map<std::string, std::string> icu_expected_failures(const std::string& file) {
  std::map<std::string, std::string> known;
#if U_ICU_VERSION_MAJOR_NUM < 74  // ICU 74 brings the Unicode 15.1 IDNA tables
  std::ifstream in(RAVLO_URL_TEST_DIR "/icu72_expected_failures.json");
  json all = json::parse(in, nullptr, false);
  if (all.is_object() && all.contains(file))
    for (const auto& [input, reason] : all[file].items()) known[input] = reason.get<std::string>();
#else
  (void)file;
#endif
  return known;
}

void run_host_cases(const json& data, wpt::Tally& tally, const std::string& file) {
  const std::map<std::string, std::string> known = icu_expected_failures(file);
  for (const json& t : data) {
    if (!t.is_object()) continue;
    const std::string input = str(t, "input");
    if (input.empty()) {
      tally.skip("\"\"", "an empty host cannot be reached through a URL (\"https:///x\" has the host \"x\")");
      continue;
    }
    std::optional<url::Url> u = url::parse("https://" + input + "/x");
    std::optional<std::string> ascii = url::domain_to_ascii(input);
    bool ok;
    std::string got = u ? std::string(u->host()) : "failure";
    if (t["output"].is_null()) {
      ok = !u;
    } else {
      const std::string expected = t["output"].get<std::string>();
      ok = u && u->host() == expected && u->pathname() == "/x";
      // Inputs without URL delimiters reach domain to ASCII unchanged.
      if (ok && input.find_first_of("%/?#:@[]\\") == std::string::npos && !(ascii && *ascii == expected)) {
        ok = false;
        got = "domain_to_ascii: " + ascii.value_or("failure");
      }
    }
    if (ok) {
      ++tally.passed;
    } else if (auto reason = known.find(input); reason != known.end()) {
      tally.skip(wpt::show(json(input)), reason->second);
    } else {
      ++tally.failed;
      ADD_FAILURE() << file << " " << wpt::show(json(input)) << ": expected " << wpt::show(t["output"]) << ", got " << got;
    }
  }
}

TEST(UrlConformance, ToAscii) {
  WPT_LOAD_OR_SKIP(data, "toascii.json");
  wpt::Tally tally;
  run_host_cases(*data, tally, "toascii.json");
  std::cout << tally.summary("toascii.json");
  EXPECT_EQ(tally.failed, 0);
  EXPECT_GT(tally.passed, 0);
}

TEST(UrlConformance, IdnaTestV2) {
  WPT_LOAD_OR_SKIP(data, "IdnaTestV2.json");
  wpt::Tally tally;
  run_host_cases(*data, tally, "IdnaTestV2.json");
  std::cout << tally.summary("IdnaTestV2.json");
  EXPECT_EQ(tally.failed, 0);
  EXPECT_GT(tally.passed, 0);
}

TEST(UrlConformance, PercentEncoding) {
  WPT_LOAD_OR_SKIP(data, "percent-encoding.json");
  wpt::Tally tally;
  for (const json& t : *data) {
    if (!t.is_object()) continue;
    const std::string input = str(t, "input");
    for (const auto& [encoding, output] : t["output"].items()) {
      if (encoding != "utf-8") {
        tally.skip(wpt::show(json(input)) + " in " + encoding, "only UTF-8 documents are parsed here");
        continue;
      }
      std::optional<url::Url> u = url::parse("https://doesnotmatter.invalid/?" + input + "#" + input);
      const std::string expected = output.get<std::string>();
      if (u && u->search() == "?" + expected && u->hash() == "#" + expected) {
        ++tally.passed;
      } else {
        ++tally.failed;
        ADD_FAILURE() << wpt::show(json(input)) << ": expected " << expected << ", got "
                      << (u ? std::string(u->search()) + " " + std::string(u->hash()) : "failure");
      }
    }
  }
  std::cout << tally.summary("percent-encoding.json");
  EXPECT_EQ(tally.failed, 0);
  EXPECT_GT(tally.passed, 0);
}

}  // namespace
