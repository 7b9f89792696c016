#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "shell/dispatch_command.h"
#include "shell/speech.h"

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

namespace {

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(SpeechRate, MapsOntoTheToolScale) {
  struct Case {
    double rate;
    const char* text;
  };
  const Case cases[] = {
      {1.0, "0"},    {2.0, "100"},  {3.0, "100"},   {1e300, "100"}, {1.5, "50"},   {0.5, "-50"},
      {0.1, "-90"},  {0.0, "-90"},  {-5.0, "-90"},  {1.125, "13"},  {0.875, "-13"}, {1.004, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::speech_rate_text(c.rate), c.text) << "rate " << c.rate;
}

TEST(SpeakArguments, RateLanguageAndTextAfterTheEndOfOptions) {
  struct Case {
    std::string text;
    std::optional<std::string> lang;
    double rate;
    Args expected;
  };
  const Case cases[] = {
      {"hello", std::nullopt, 1.0, {"-r", "0", "--", "hello"}},
      {"hello", "fa-IR", 3.0, {"-r", "100", "-l", "fa", "--", "hello"}},
      {"hello", "en_US-x", 0.0, {"-r", "-90", "-l", "en", "--", "hello"}},
      {"hello", "de", -5.0, {"-r", "-90", "-l", "de", "--", "hello"}},
      {"hello", "-IR", 1.5, {"-r", "50", "-l", "", "--", "hello"}},
      {"hello", "", 1.0, {"-r", "0", "-l", "", "--", "hello"}},
      // A text that looks like options is still one spoken argument after "--".
      {"-C --pipe-mode", std::nullopt, 1.0, {"-r", "0", "--", "-C --pipe-mode"}},
      // Blanks at the ends are kept; only an all-blank text is dropped.
      {"  two words \n", std::nullopt, 1.0, {"-r", "0", "--", "  two words \n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.lang.value_or("(no lang)"));
    auto args = shell::speak_arguments(c.text, c.lang, c.rate);
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(*args, c.expected);
  }
}

TEST(SpeakArguments, CutsTo400ScalarValuesAndDropsBlankTexts) {
  struct Case {
    std::string text;
    std::optional<std::string> spoken;
  };
  const std::string blanks_then_x = "  " + repeat("x", 496) + "  ";  // 500 characters
  const Case cases[] = {
      {blanks_then_x, "  " + repeat("x", 398)},
      {repeat("\xd8\xb3", 500), repeat("\xd8\xb3", 400)},                 // two-byte letters
      {repeat("\xf0\x9f\x98\x80", 401), repeat("\xf0\x9f\x98\x80", 400)},  // four-byte emoji
      {repeat("a", 400), repeat("a", 400)},
      {repeat(" ", 400) + "a", std::nullopt},  // the "a" is cut away, the rest is blank
      {"", std::nullopt},
      {" \n\t\r\v\f", std::nullopt},
      {"\xe3\x80\x80\xc2\xa0\xe2\x80\xa8\xc2\x85", std::nullopt},  // ideographic, no-break, line separator, NEL
      {"\xc2\xa0x\xc2\xa0", "\xc2\xa0x\xc2\xa0"},
      {"\xe2\x80\x8b", "\xe2\x80\x8b"},  // a zero-width space is not white space
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    auto args = shell::speak_arguments(c.text, std::nullopt, 1.0);
    if (!c.spoken) {
      EXPECT_FALSE(args.has_value());
      continue;
    }
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(args->back(), *c.spoken);
  }
}

// A PATH of this test's own holding the real "which" and, when installed, a fake "spd-say" that appends
// its arguments as one JSON list a line to a log. A speak run (one with "--") waits while a hold file
// exists, so a test can see whether the shell waits for the speaker.
class SpeechTool : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("PATH");
    old_path_ = old ? old : "";
    g_autofree char* which = g_find_program_in_path("which");
    ASSERT_NE(which, nullptr) << "which is not installed";
    g_autofree char* tmp = g_dir_make_tmp("speech-test-XXXXXX", nullptr);
    ASSERT_NE(tmp, nullptr);
    dir_ = tmp;
    fs::create_directory(dir_ / "bin");
    fs::create_symlink(which, dir_ / "bin" / "which");
    setenv("PATH", (dir_ / "bin").c_str(), 1);
  }

  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    if (fs::exists(hold())) fs::remove(hold());
    // Let every started speaker end before its folder goes.
    for (int i = 0; i < 250 && speakers_done() < speak_runs(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    fs::remove_all(dir_);
  }

  void install_tool(int cancel_status = 0) {
    const fs::path tool = dir_ / "bin" / "spd-say";
    std::ofstream(tool) << "#!/usr/bin/python3\n"
                           "import json, os, sys, time\n"
                           "base = " << nlohmann::json(dir_.string()).dump() << "\n"
                           "with open(os.path.join(base, 'calls.jsonl'), 'a') as f:\n"
                           "    f.write(json.dumps(sys.argv[1:]) + '\\n')\n"
                           "if '--' in sys.argv:\n"
                           "    deadline = time.monotonic() + 20\n"
                           "    while os.path.exists(os.path.join(base, 'hold')) and time.monotonic() < deadline:\n"
                           "        time.sleep(0.02)\n"
                           "    open(os.path.join(base, 'done-%d' % os.getpid()), 'w').close()\n"
                           "    sys.exit(0)\n"
                           "sys.exit(" << cancel_status << ")\n";
    fs::permissions(tool, fs::perms::owner_all);
  }

  void remove_tool() { fs::remove(dir_ / "bin" / "spd-say"); }
  fs::path hold() const { return dir_ / "hold"; }
  std::size_t speakers_done() const {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) n += entry.path().filename().string().rfind("done-", 0) == 0;
    return n;
  }
  std::size_t speak_runs() const {
    std::size_t n = 0;
    for (const Args& call : calls()) n += std::find(call.begin(), call.end(), "--") != call.end();
    return n;
  }

  std::vector<Args> calls() const {
    std::vector<Args> out;
    std::ifstream in(dir_ / "calls.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line).get<Args>());
    return out;
  }

  // The speaker is started without waiting, so its record may come a moment after the answer.
  std::vector<Args> wait_calls(std::size_t count) const {
    for (int i = 0; i < 500; ++i) {
      auto seen = calls();
      if (seen.size() >= count) return seen;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return calls();
  }

  struct Answer {
    bool ok = false;
    nlohmann::json value;
  };

  static Answer dispatch(const std::string& name, nlohmann::json args) {
    auto answer = std::make_shared<std::optional<Answer>>();
    app::CommandCall call{name, std::move(args), app::Window(nullptr), app::App(nullptr),
                          app::Resolver([answer](bool ok, nlohmann::json v) { *answer = Answer{ok, std::move(v)}; })};
    EXPECT_TRUE(shell::dispatch_command(call)) << name;
    EXPECT_TRUE(answer->has_value()) << name << " answers at once";
    return answer->value_or(Answer{});
  }

  static std::vector<pid_t> own_children() {
    std::vector<pid_t> out;
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::ifstream in(entry.path() / "stat");
      std::string stat;
      if (!std::getline(in, stat)) continue;
      const auto close = stat.rfind(')');
      if (close == std::string::npos) continue;
      char state = 0;
      int ppid = 0;
      if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid())
        out.push_back(std::stoi(entry.path().filename().string()));
    }
    return out;
  }

  fs::path dir_;
  std::string old_path_;
};

TEST_F(SpeechTool, SpeakCancelsThenSpeaksWithoutWaitingOrLeavingAChild) {
  install_tool();
  std::ofstream(hold()).close();
  auto answer = dispatch("tts_speak", {{"text", "-r 100 سلام"}, {"lang", "fa-IR"}, {"rate", 1.5}});
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.value, nullptr);
  // The answer came while the speaker still holds on: it was not waited for.
  EXPECT_EQ(speakers_done(), 0u);
  EXPECT_EQ(wait_calls(2), (std::vector<Args>{{"-C"}, {"-r", "50", "-l", "fa", "--", "-r 100 سلام"}}));
  EXPECT_EQ(speakers_done(), 0u);
  EXPECT_EQ(own_children(), std::vector<pid_t>{}) << "the speaker runs under a reaped intermediate child";
  fs::remove(hold());
  for (int i = 0; i < 250 && speakers_done() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(speakers_done(), 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(own_children(), std::vector<pid_t>{}) << "no zombie once the speaker ended";
}

TEST_F(SpeechTool, SecondSpeakCancelsTheFirstEvenWhenTheCancelFails) {
  install_tool(/*cancel_status=*/1);
  EXPECT_TRUE(dispatch("tts_speak", {{"text", "one"}}).ok);
  EXPECT_TRUE(dispatch("tts_speak", {{"text", "two"}, {"lang", nullptr}, {"rate", nullptr}}).ok);
  auto seen = wait_calls(4);
  ASSERT_EQ(seen.size(), 4u);
  // The speakers run unwatched, so only the order within each speak is fixed: cancel before speech.
  EXPECT_EQ(seen[0], (Args{"-C"}));
  EXPECT_EQ(seen[2] == Args{"-C"} ? seen[3] : seen[2], (Args{"-r", "0", "--", "two"}));
  EXPECT_NE(std::find(seen.begin(), seen.end(), Args{"-r", "0", "--", "one"}), seen.end());
  EXPECT_EQ(std::count(seen.begin(), seen.end(), Args{"-C"}), 2);
}

TEST_F(SpeechTool, BlankTextRunsNothingAndStopOnlyCancels) {
  install_tool();
  auto blank = dispatch("tts_speak", {{"text", " \n \n "}});
  EXPECT_TRUE(blank.ok);
  EXPECT_EQ(blank.value, nullptr);
  auto stop = dispatch("tts_stop", nlohmann::json::object());
  EXPECT_TRUE(stop.ok);
  EXPECT_EQ(stop.value, nullptr);
  EXPECT_EQ(calls(), (std::vector<Args>{{"-C"}}));
}

TEST_F(SpeechTool, ArgumentErrorsComeFromTheFrameworkReaderAndRunNothing) {
  install_tool();
  struct Case {
    nlohmann::json args;
    std::string key;
  };
  const Case cases[] = {
      {nlohmann::json::object(), "text"},
      {{{"text", 5}}, "text"},
      {{{"text", "hi"}, {"lang", 1}}, "lang"},
      {{{"text", "hi"}, {"rate", "1.5"}}, "rate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    auto answer = dispatch("tts_speak", c.args);
    EXPECT_FALSE(answer.ok);
    ASSERT_TRUE(answer.value.is_string());
    EXPECT_EQ(answer.value.get<std::string>().rfind("invalid args `" + c.key + "` for command `tts_speak`", 0), 0u)
        << answer.value;
  }
  EXPECT_EQ(calls(), std::vector<Args>{});
}

TEST_F(SpeechTool, WithoutTheToolSpeakRefusesAndStopIsQuiet) {
  EXPECT_FALSE(shell::find_speech_tool());
  for (const char* text : {"hello", "", "   "}) {
    auto answer = dispatch("tts_speak", {{"text", text}});
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, "no tts backend") << '"' << text << '"';
  }
  auto stop = dispatch("tts_stop", nlohmann::json::object());
  EXPECT_TRUE(stop.ok);
  EXPECT_EQ(stop.value, nullptr);
  setenv("PATH", "", 1);  // not even "which" can start: still absent, still no crash
  EXPECT_FALSE(shell::find_speech_tool());
  EXPECT_EQ(dispatch("tts_speak", {{"text", "hello"}}).value, "no tts backend");
}

// The only test that asks tts_available: its answer is kept for the life of the process.
TEST_F(SpeechTool, AvailabilityIsAskedOnceAndKept) {
  auto first = dispatch("tts_available", nlohmann::json::object());
  EXPECT_TRUE(first.ok);
  EXPECT_EQ(first.value, false);
  install_tool();
  EXPECT_TRUE(shell::find_speech_tool());
  EXPECT_EQ(dispatch("tts_available", nlohmann::json::object()).value, false);
  // speak and stop look again on every call.
  EXPECT_TRUE(dispatch("tts_speak", {{"text", "now"}}).ok);
  EXPECT_EQ(wait_calls(2), (std::vector<Args>{{"-C"}, {"-r", "0", "--", "now"}}));
  remove_tool();
  EXPECT_EQ(dispatch("tts_speak", {{"text", "gone"}}).value, "no tts backend");
}

}  // namespace
